#pragma once
// A small tmpfs of one test's own: read-only, or so small that it fills up.
// The mount is made in a mount namespace of the calling thread's own (the
// threads it starts later share it), so that nothing outside the test sees
// it, even when the test dies. Where this process may not mount, Make says
// why and the test skips.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace tarvolin::test {

class ScratchMount {
 public:
  static std::unique_ptr<ScratchMount> Make(const std::filesystem::path& at,
                                            const std::string& options, bool read_only,
                                            std::string& why_not) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_not = std::string("no mount namespace of our own: ") + std::strerror(errno);
      return nullptr;
    }
    std::filesystem::create_directories(at);
    const unsigned long flags = read_only ? MS_RDONLY : 0;
    if (::mount("tarvolin-test", at.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ScratchMount>(new ScratchMount(at));
  }
  ~ScratchMount() { ::umount2(at_.c_str(), MNT_DETACH); }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

 private:
  explicit ScratchMount(std::filesystem::path at) : at_(std::move(at)) {}
  std::filesystem::path at_;
};

}  // namespace tarvolin::test
