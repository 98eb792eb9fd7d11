#include "container/decode_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tarvolin {
namespace {

// Records which intervals were decoded on which thread, as a compressed
// section's cache would hold them.
struct Decodes {
  std::mutex mutex;
  std::map<std::uint64_t, int> count;
  std::map<std::uint64_t, std::thread::id> by;

  void operator()(std::uint64_t k) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(2));  // long enough for the reader to catch up
    std::lock_guard lock(mutex);
    if (count[k]++ == 0) by[k] = std::this_thread::get_id();
  }
  int Count(std::uint64_t k) {
    std::lock_guard lock(mutex);
    return count.count(k) != 0 ? count[k] : 0;
  }
};

TEST(DecodeAhead, ReadsInOrderDecodeEachIntervalOnceOnBothThreads) {
  Decodes decodes;
  {
    DecodeAhead ahead(12, [&](std::uint64_t k) { decodes(k); });
    for (std::uint64_t k = 0; k < 12; ++k) {
      ahead.Want(k);
      // What the section does next: take it from the cache, or decode it.
      if (decodes.Count(k) == 0) decodes(k);
    }
  }
  for (std::uint64_t k = 0; k < 12; ++k) EXPECT_EQ(decodes.Count(k), 1) << k;
  std::set<std::thread::id> threads;
  for (const auto& [k, id] : decodes.by) threads.insert(id);
  EXPECT_EQ(threads.size(), 2u) << "the helper and the reader both decode";
}

TEST(DecodeAhead, ReadsOutOfOrderStartNothingAndNothingRunsPastTheEnd) {
  Decodes decodes;
  {
    DecodeAhead ahead(6, [&](std::uint64_t k) {
      ADD_FAILURE() << "decoded ahead: " << k;
      decodes(k);
    });
    for (std::uint64_t k : {4u, 1u, 3u, 0u, 2u}) ahead.Want(k);
  }
  Decodes last;
  {
    DecodeAhead ahead(3, [&](std::uint64_t k) { last(k); });
    ahead.Want(1);
    ahead.Want(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(last.Count(3), 0) << "past the last interval";
}

}  // namespace
}  // namespace tarvolin
