// POSIX implementation of MappedFile and StatFile: open + fstat + mmap.
#include "container/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/its_storage.h"

namespace tarvolin {
namespace {

// Maps errno to the storage HRESULT: ENOENT or ENOTDIR give file not found, EACCES or EPERM give
// access denied, ENOMEM gives out of memory, and any other value stays a read fault; the message
// joins the path, the action and the system's error text.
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
  // Seconds and nanoseconds are folded into one count, for example tv_sec 2 and tv_nsec 5 give
  // 2000000005.
  id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// Closes the descriptor on every path out of the constructor.
struct FdGuard {
  // Negative when open failed, so the destructor then closes nothing.
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileIdentity StatFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowSystemError(path, "open the file", errno);
  return IdentityOf(st);
}

MappedFile::MappedFile(const std::filesystem::path& path) {
  FdGuard guard{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (guard.fd < 0) ThrowSystemError(path, "open the file", errno);
  struct stat st {};
  if (::fstat(guard.fd, &st) != 0) ThrowSystemError(path, "read the file's size", errno);
  // Directories, devices and pipes are refused before any mapping and reported as not found.
  if (!S_ISREG(st.st_mode))
    throw StorageError(kFileNotFound, path.string() + ": not a regular file");
  identity_ = IdentityOf(st);
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ == 0) return;  // mmap refuses a length of 0; an empty span serves
  // The guard closes the descriptor when the constructor returns, while the mapping stays valid
  // until munmap in the destructor.
  void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, guard.fd, 0);
  if (p == MAP_FAILED) ThrowSystemError(path, "map the file", errno);
  data_ = static_cast<const std::uint8_t*>(p);
}

MappedFile::~MappedFile() {
  // data_ stays null for an empty file, so no mapping is released.
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace tarvolin
