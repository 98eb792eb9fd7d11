#pragma once
// FileLock: an exclusive advisory lock on a lock file, held for the object's
// life. Two processes (or two objects of one process) that lock the same path
// wait for each other; the lock goes with the process, so one that dies never
// leaves it held.
//
// A lock file may be removed by whoever holds its lock (Remove): a process
// that was waiting on the removed file notices, once it has the lock, that
// its file is no longer the one at the path, and locks the path anew.
//
// Ownership: the object owns the open lock file. Thread safety: one object
// per thread; distinct objects on the same path exclude each other.

#include <optional>
#include <string>

namespace tarvolin {

class FileLock {
 public:
  // Waits for the lock on path, creating the file when missing. Throws
  // std::runtime_error naming the file and the system's reason.
  static FileLock Acquire(const std::string& path);
  // The lock when no one holds it; nothing when someone does. Throws as
  // Acquire on any other failure.
  static std::optional<FileLock> TryAcquire(const std::string& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Removes the lock file while the lock is held; the lock ends with the
  // object as usual.
  void Remove();

 private:
  FileLock(int handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  static std::optional<FileLock> Lock(const std::string& path, bool wait);

  int handle_ = -1;
  std::string path_;
};

}  // namespace tarvolin
