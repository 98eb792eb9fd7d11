#include "platform/large_page_heap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tarvolin {
namespace {

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Whether the system gives large pages to memory that asks for them.
bool LargePagesOffered() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(file, modes);
  return modes.find("[always]") != std::string::npos ||
         modes.find("[madvise]") != std::string::npos;
}

// Whether the mapping that holds `address` may be backed by large pages.
bool OnLargePageMapping(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return line.find('1') != std::string::npos;
    }
  }
  return false;
}

// In a child process, whose heap nothing else shares: the heap is put on
// large pages, then two blocks larger than anything freed before and a block
// of another thread are allocated (they come from the heap's fresh memory).
// The exit status has one bit per block that does not lie on a large-page
// mapping, and 8 when nothing was advised.
int RunInChild() {
  if (!PutHeapOnLargePages()) return 8;
  int status = 0;
  void* const large = std::malloc(8 << 20);
  void* const medium = std::malloc(256 << 10);
  void* from_thread = nullptr;
  std::thread([&] { from_thread = std::malloc(256 << 10); }).join();
  if (!OnLargePageMapping(large)) status |= 1;
  if (!OnLargePageMapping(medium)) status |= 2;
  if (!OnLargePageMapping(from_thread)) status |= 4;
  std::free(large);
  std::free(medium);
  std::free(from_thread);
  return status;
}

// The exit status of `run` in a child process, or -1 when it did not exit.
template <typename Run>
int StatusInChild(Run run) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(run());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The data the process has mapped (its heap and private mappings), in KiB.
long DataKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmData:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

TEST(LargePageHeapTest, BlocksOfEveryThreadLieWhereLargePagesMayBack) {
  if (Sanitized()) GTEST_SKIP() << "the sanitizer's allocator has its own heap";
  if (!LargePagesOffered()) GTEST_SKIP() << "this system gives no large pages on request";
  EXPECT_EQ(StatusInChild(RunInChild), 0)
      << "1: large block, 2: medium block, 4: another thread's "
         "block not on a large-page mapping; 8: nothing advised";
}

// Under a limit on its data that leaves no room for the heap's large step,
// the program still gets the memory the limit allows: 0 when nothing was
// advised and eight blocks of 1 MiB came, 1 when it was advised anyway, 2
// when a block was refused.
TEST(LargePageHeapTest, UnderATightDataLimitTheLibrarysOwnSettingsComeBack) {
  if (Sanitized()) GTEST_SKIP() << "the sanitizer's allocator has its own heap";
  const int status = StatusInChild([] {
    const long used = DataKib();
    if (used < 0) return 3;
    const rlim_t limit = static_cast<rlim_t>(used + 16 * 1024) * 1024;
    const rlimit data{limit, limit};
    if (setrlimit(RLIMIT_DATA, &data) != 0) return 3;
    if (PutHeapOnLargePages()) return 1;
    for (int i = 0; i < 8; ++i) {
      auto* const block = static_cast<char*>(std::malloc(1 << 20));
      if (block == nullptr) return 2;
      block[0] = 1;  // the blocks stay: together they need 8 MiB
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << "1: advised under the limit, 2: a block refused, 3: no limit set";
}

}  // namespace
}  // namespace tarvolin
