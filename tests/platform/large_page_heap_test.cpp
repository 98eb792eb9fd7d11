#include "platform/large_page_heap.h"

#include <gtest/gtest.h>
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

TEST(LargePageHeapTest, BlocksOfEveryThreadLieWhereLargePagesMayBack) {
  if (Sanitized()) GTEST_SKIP() << "the sanitizer's allocator has its own heap";
  if (!LargePagesOffered()) GTEST_SKIP() << "this system gives no large pages on request";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(RunInChild());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: large block, 2: medium block, 4: another thread's "
                                       "block not on a large-page mapping; 8: nothing advised";
}

}  // namespace
}  // namespace tarvolin
