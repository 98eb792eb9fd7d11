// POSIX implementation of DiskSource and StatFile: open + fstat, then pread
// for every read.
#include "container/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "container/container_error.h"

namespace tarvolin {
namespace {

// Maps errno to a StorageError code: ENOENT or ENOTDIR become kFileNotFound, EACCES or EPERM
// kAccessDenied, ENOMEM kOutOfMemory, and any other keeps kReadFault; the text names the path, the
// action and strerror's message.
[[noreturn]] void ThrowSystemError(const std::filesystem::path& path, const char* action, int err) {
  HRESULT code = kReadFault;
  if (err == ENOENT || err == ENOTDIR) code = kFileNotFound;
  if (err == EACCES || err == EPERM) code = kAccessDenied;
  if (err == ENOMEM) code = kOutOfMemory;
  throw StorageError(code, path.string() + ": cannot " + action + " (" + std::strerror(err) + ")");
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  // The modification time as one nanosecond count: 5 s and 250 ns give 5000000250.
  id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// Closes the descriptor on every path out of the constructor.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileIdentity StatFile(const std::filesystem::path& path) {
  struct stat st {};
  // A missing or forbidden file is reported with the same codes and wording as DiskSource's open.
  if (::stat(path.c_str(), &st) != 0) ThrowSystemError(path, "open the file", errno);
  return IdentityOf(st);
}

DiskSource::DiskSource(const std::filesystem::path& path) {
  // Opened without blocking, so that a named pipe without a writer is refused
  // below instead of hanging the open; a regular file reads the same either way.
  FdGuard guard{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (guard.fd < 0) ThrowSystemError(path, "open the file", errno);
  struct stat st {};
  if (::fstat(guard.fd, &st) != 0) ThrowSystemError(path, "read the file's size", errno);
  // Folders, pipes and devices are all refused as kFileNotFound, so only a regular file, with a
  // fixed size to read by offset, gets through.
  if (S_ISDIR(st.st_mode))
    throw StorageError(kFileNotFound, path.string() + ": is a folder, not a help file");
  if (!S_ISREG(st.st_mode))
    throw StorageError(kFileNotFound, path.string() + ": not a regular file");
  identity_ = IdentityOf(st);
  size_ = identity_.size;
  // Ownership moves to the source; setting guard.fd to -1 keeps the guard from closing it on
  // return.
  handle_ = guard.fd;
  guard.fd = -1;
}

DiskSource::~DiskSource() { ::close(handle_); }

void DiskSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  CheckRegion(offset, out.size());
  while (!out.empty()) {
    // pread reads at an absolute offset without moving a shared file position, so concurrent const
    // reads do not disturb each other.
    const ssize_t n = ::pread(handle_, out.data(), out.size(), static_cast<off_t>(offset));
    // A signal interrupted the call: it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw StorageError(kReadFault, "cannot read at byte " + std::to_string(offset) + " (" +
                                         std::strerror(errno) + ")");
    // No bytes while the region is still unfilled means the file shrank after it was opened.
    if (n == 0)
      throw StorageError(kReadFault, "the file ends at byte " + std::to_string(offset) +
                                         ", before its data: it was cut short while it was read");
    // A short read is continued: 4096 asked and 1000 read leaves 3096 to read from offset + 1000.
    out = out.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace tarvolin
