#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tarvolin {

namespace {

[[noreturn]] void Fail(const std::string& path, const char* action, int err) {
  throw std::runtime_error(path + ": cannot " + action + " the lock file: " + std::strerror(err));
}

}  // namespace

std::optional<FileLock> FileLock::Lock(const std::string& path, bool wait) {
  while (true) {
    // Never through a link: a lock file is ours, in a folder of ours.
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0) Fail(path, "open", errno);
    FileLock lock(handle, path);
    int result;
    do {
      result = ::flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      if (errno == EWOULDBLOCK) return std::nullopt;
      Fail(path, "lock", errno);
    }
    // The holder before us may have removed the file while we waited: then
    // the lock we have is on a file nobody else will find, and the path is
    // locked anew.
    struct stat held {};
    struct stat named {};
    if (::fstat(handle, &held) != 0) Fail(path, "examine", errno);
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      return lock;
  }
}

FileLock FileLock::Acquire(const std::string& path) { return std::move(*Lock(path, true)); }

std::optional<FileLock> FileLock::TryAcquire(const std::string& path) { return Lock(path, false); }

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(handle_);
}

void FileLock::Remove() {
  if (handle_ >= 0) ::unlink(path_.c_str());
}

}  // namespace tarvolin
