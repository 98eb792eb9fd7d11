#pragma once
// WorkingFolder: makes another folder the process's current folder for as
// long as the object lives, then goes back to the one before (by its open
// handle, so that this works even where that folder's path changed).
//
// Removed(): a current folder that has been deleted - nothing can be made in
// it, not even by root - the surest stand-in for a working folder that the
// user cannot write.
//
// The current folder belongs to the whole process: use only where no other
// thread resolves relative paths meanwhile.

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tarvolin::test {

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder)
      : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || ::chdir(folder.c_str()) != 0)
      throw std::runtime_error("cannot make " + folder.string() + " the current folder");
  }
  // Makes `folder`, goes into it and deletes it.
  static WorkingFolder Removed(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    WorkingFolder here(folder);
    std::filesystem::remove(folder);
    return here;
  }
  WorkingFolder(WorkingFolder&& other) noexcept : previous_(other.previous_) {
    other.previous_ = -1;
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() {
    if (previous_ < 0) return;
    if (::fchdir(previous_) != 0) std::terminate();  // the tests after it would run elsewhere
    ::close(previous_);
  }

 private:
  int previous_;
};

}  // namespace tarvolin::test
