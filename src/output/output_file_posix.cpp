// POSIX implementation of the output files: every open is relative to a
// folder descriptor (openat, mkdirat), with O_NOFOLLOW on the last name.
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tarvolin {
namespace {

constexpr int kCurrentFolder = AT_FDCWD;

int Handle(int handle) { return handle < 0 ? kCurrentFolder : handle; }

[[noreturn]] void Throw(const std::string& shown, const char* action, int err) {
  throw OutputError(OutputError::Kind::kOther,
                    shown + ": cannot " + action + ": " + std::strerror(err));
}

// O_NOFOLLOW makes open fail with ELOOP on a link; opening a folder with
// O_DIRECTORY | O_NOFOLLOW may say ENOTDIR instead, so look.
bool IsLink(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path), error);
  // A failure to create shows as the failure to open below, with its reason.
  handle_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0) Throw(path, "open the folder", errno);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

OutputFolder::~OutputFolder() {
  if (handle_ >= 0) ::close(handle_);
}

OutputFolder OutputFolder::OpenSub(const std::string& name, bool follow_link,
                                   const std::string& shown) const {
  const int parent = Handle(handle_);
  // An existing folder (or anything else) in the place shows at the open.
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
    Throw(shown, "create the folder", errno);
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  const int handle = ::openat(parent, name.c_str(), flags);
  if (handle >= 0) return OutputFolder(handle);
  const int err = errno;
  if (!follow_link && (err == ELOOP || err == ENOTDIR) && IsLink(parent, name))
    throw OutputError(OutputError::Kind::kSymbolicLink, shown + ": the folder is a symbolic link");
  Throw(shown, "open the folder", err);
}

OutputFile::OutputFile(const OutputFolder& folder, std::string name, std::string shown)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shown)) {
  const int parent = Handle(folder_.handle());
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  handle_ = ::openat(parent, name_.c_str(), kFlags | O_EXCL, 0666);
  if (handle_ < 0 && errno == EEXIST) {
    handle_ = ::openat(parent, name_.c_str(), kFlags, 0666);
    existed_ = handle_ >= 0;
  }
  if (handle_ < 0) {
    if (errno == ELOOP)
      throw OutputError(OutputError::Kind::kSymbolicLink,
                        shown_ + ": the target is a symbolic link");
    Throw(shown_, "create the file", errno);
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      Discard();
      Throw(shown_, "write the file", err);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
}

void OutputFile::Commit() {
  int err = 0;
  if (existed_ && ::ftruncate(handle_, static_cast<off_t>(written_)) != 0) err = errno;
  // Closing may report a write that failed late (a full disk over NFS).
  if (::close(std::exchange(handle_, -1)) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlinkat(Handle(folder_.handle()), name_.c_str(), 0);
    Throw(shown_, "write the file", err);
  }
}

void OutputFile::Discard() {
  if (handle_ < 0) return;
  ::close(std::exchange(handle_, -1));
  ::unlinkat(Handle(folder_.handle()), name_.c_str(), 0);
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const OutputFolder current;
  OutputFile file(current, path, path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace tarvolin
