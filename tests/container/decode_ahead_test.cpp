#include "container/decode_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "support/watchdog.h"

// The replacements below pair malloc with free; GCC, seeing only the
// standard's new and delete, would warn where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Allocation failure on demand: while armed, every allocation on a thread
// other than the one that armed it throws std::bad_alloc. That is how the
// helper thread meets an out-of-memory condition in a test.
namespace {
std::atomic<bool> g_fail_other_threads{false};
std::atomic<std::thread::id> g_armed_by{};
}  // namespace

void* operator new(std::size_t size) {
  if (g_fail_other_threads.load() && std::this_thread::get_id() != g_armed_by.load())
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  std::size_t Total() {
    std::lock_guard lock(mutex);
    return by.size();
  }
  std::size_t CountBy(std::thread::id id) {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& [k, decoder] : by) n += decoder == id;
    return n;
  }
};

TEST(DecodeAhead, ReadsInOrderDecodeEachIntervalOnceOnBothThreads) {
  const test::Watchdog watchdog("DecodeAhead.ReadsInOrderDecodeEachIntervalOnceOnBothThreads");
  Decodes decodes;
  {
    DecodeAhead ahead(12, [&](std::uint64_t k) { decodes(k); });
    const std::thread::id reader = std::this_thread::get_id();
    for (std::uint64_t k = 0; k < 12; ++k) {
      ahead.Want(k);
      // What the section does next: take it from the cache, or decode it.
      if (decodes.Count(k) != 0) continue;
      // The helper runs from the second read on; on a busy machine it may
      // be slow to get a core, so the reader leaves it a chance first.
      for (int wait = 0; k >= 2 && wait < 2500 && decodes.CountBy(reader) == decodes.Total();
           ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (decodes.Count(k) == 0) decodes(k);
    }
  }
  for (std::uint64_t k = 0; k < 12; ++k) EXPECT_EQ(decodes.Count(k), 1) << k;
  std::set<std::thread::id> threads;
  for (const auto& [k, id] : decodes.by) threads.insert(id);
  EXPECT_EQ(threads.size(), 2u) << "the helper and the reader both decode";
}

// A reader that announces reading everything in order has the first
// intervals decoded before it reads any; once it has read, the call changes
// nothing.
TEST(DecodeAhead, AnnouncedReadingStartsAtTheFirstIntervalBeforeAnyRead) {
  const test::Watchdog watchdog(
      "DecodeAhead.AnnouncedReadingStartsAtTheFirstIntervalBeforeAnyRead");
  Decodes decodes;
  DecodeAhead ahead(12, [&](std::uint64_t k) { decodes(k); });
  ahead.StartAtFirst();
  for (int wait = 0; wait < 500 && decodes.Count(DecodeAhead::kAhead) == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    std::lock_guard lock(decodes.mutex);
    ASSERT_FALSE(decodes.count.empty());
    EXPECT_EQ(decodes.count.begin()->first, 0u);
    EXPECT_EQ(decodes.count.rbegin()->first, DecodeAhead::kAhead) << "no further than its bound";
  }
  for (std::uint64_t k = 0; k < 12; ++k) {
    ahead.Want(k);
    if (decodes.Count(k) == 0) decodes(k);
  }
  ahead.StartAtFirst();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (std::uint64_t k = 0; k < 12; ++k) EXPECT_EQ(decodes.Count(k), 1) << k;
}

// With a plan, the helper decodes what the plan reads next, backwards
// steps included, and nothing the plan does not read; an interval the plan
// reads again is held from its first read until its last one is passed,
// and no more than the bound at once. An interval is said to be done with
// once, after its last read in the plan.
TEST(DecodeAhead, APlanIsDecodedOnceAndWhatComesAgainIsHeld) {
  Decodes decodes;
  std::mutex holds_mutex;
  std::set<std::uint64_t> held;
  std::size_t most_held = 0;
  const std::vector<std::uint64_t> plan = {9, 3, 9, 4, 1, 3, 7, 4, 2};
  std::map<std::uint64_t, int> reads_left;
  for (const std::uint64_t k : plan) ++reads_left[k];
  std::multiset<std::uint64_t> done;
  {
    // As the section's cache does: an interval decoded before is taken
    // from there; two decodes of one interval at once would count twice.
    DecodeAhead ahead(12, [&](std::uint64_t k) {
      if (decodes.Count(k) == 0) decodes(k);
    });
    ahead.Plan(
        plan,
        [&](std::uint64_t k, bool hold) {
          std::lock_guard lock(holds_mutex);
          if (hold) {
            EXPECT_TRUE(held.insert(k).second) << k;
          } else {
            EXPECT_EQ(held.erase(k), 1u) << k;
          }
          most_held = std::max(most_held, held.size());
        },
        2,
        [&](std::uint64_t k) {
          // Called by Want on this thread, before the read it is in.
          EXPECT_EQ(reads_left[k], 0) << "done with before its last read: " << k;
          done.insert(k);
        });
    std::set<std::uint64_t> read;
    for (const std::uint64_t k : plan) {
      ahead.Want(k);
      --reads_left[k];
      // As the cache would: what was decoded (or held) is not decoded again.
      if (decodes.Count(k) == 0) decodes(k);
      read.insert(k);
    }
    {
      std::lock_guard lock(holds_mutex);
      EXPECT_LE(most_held, 2u) << "held past the bound";
      EXPECT_EQ(held.count(9), 0u) << "held after its last read";
    }
    ahead.EndPlan();
    std::lock_guard lock(holds_mutex);
    EXPECT_TRUE(held.empty()) << "still held after the plan ended";
  }
  // The last interval read is never passed.
  EXPECT_EQ(done, (std::multiset<std::uint64_t>{1, 3, 4, 7, 9}));
  for (const std::uint64_t k : {0u, 5u, 6u, 8u, 10u, 11u})
    EXPECT_EQ(decodes.Count(k), 0) << "not in the plan, decoded: " << k;
  for (const std::uint64_t k : {1u, 2u, 3u, 4u, 7u, 9u}) EXPECT_EQ(decodes.Count(k), 1) << k;
}

TEST(DecodeAhead, ReadsOutOfOrderStartNothingAndNothingRunsPastTheEnd) {
  const test::Watchdog watchdog("DecodeAhead.ReadsOutOfOrderStartNothingAndNothingRunsPastTheEnd");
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

// The helper never runs more than its bound past the last interval read,
// however long the reader dawdles; a bound of 0 decodes nothing ahead, not
// even when reading is announced.
TEST(DecodeAhead, TheHelperStaysWithinItsBoundAheadOfTheReader) {
  const test::Watchdog watchdog("DecodeAhead.TheHelperStaysWithinItsBoundAheadOfTheReader");
  for (std::uint64_t ahead : {DecodeAhead::kAhead, std::uint64_t{1}, std::uint64_t{0}}) {
    SCOPED_TRACE(ahead);
    Decodes decodes;
    DecodeAhead run(
        100, [&](std::uint64_t k) { decodes(k); }, ahead);
    for (std::uint64_t k = 0; k < 3; ++k) {
      run.Want(k);
      if (decodes.Count(k) == 0) decodes(k);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(decodes.mutex);
    ASSERT_FALSE(decodes.count.empty());
    EXPECT_EQ(decodes.count.rbegin()->first, 2 + ahead);
  }
  // Reading announced from the first interval, with no room ahead (a single
  // processor): nothing is decoded ahead either.
  DecodeAhead none(
      100, [](std::uint64_t k) { ADD_FAILURE() << "decoded ahead: " << k; }, 0);
  none.StartAtFirst();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A jump back restarts the run ahead at the new place: the intervals after
// it are decoded again (the cache may have dropped them meanwhile).
TEST(DecodeAhead, AJumpBackRestartsTheRunAheadThere) {
  const test::Watchdog watchdog("DecodeAhead.AJumpBackRestartsTheRunAheadThere");
  std::mutex mutex;
  std::vector<std::uint64_t> order;
  DecodeAhead ahead(100, [&](std::uint64_t k) {
    std::lock_guard lock(mutex);
    order.push_back(k);
  });
  for (std::uint64_t k = 10; k < 14; ++k) ahead.Want(k);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::size_t before = 0;
  {
    std::lock_guard lock(mutex);
    before = order.size();
  }
  ahead.Want(2);
  ahead.Want(3);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard lock(mutex);
  const std::set<std::uint64_t> after(order.begin() + static_cast<std::ptrdiff_t>(before),
                                      order.end());
  EXPECT_EQ(after, (std::set<std::uint64_t>{4, 5, 6, 7}));
}

// A reader that wants the interval the helper is decoding, with nothing
// left for it to decode meanwhile, waits, and goes on as soon as the
// helper is done with it.
TEST(DecodeAhead, AReaderWaitingForTheHelpersIntervalGoesOnWhenItIsDone) {
  const test::Watchdog watchdog(
      "DecodeAhead.AReaderWaitingForTheHelpersIntervalGoesOnWhenItIsDone");
  const std::thread::id reader = std::this_thread::get_id();
  std::atomic<bool> helper_started{false};
  Decodes decodes;
  DecodeAhead ahead(3, [&](std::uint64_t k) {
    if (k == 2 && std::this_thread::get_id() != reader) {
      helper_started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    decodes(k);
  });
  ahead.Want(0);
  ahead.Want(1);  // in order: the helper starts on interval 2, the last
  while (!helper_started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ahead.Want(2);
  EXPECT_EQ(decodes.Count(2), 1) << "the reader went on before the helper was done";
}

// Out of memory on the helper thread ends neither the program nor the
// reading: the reader hears of it once and decodes on by itself.
TEST(DecodeAhead, AnAllocationFailureOnTheHelperReachesTheReader) {
  const test::Watchdog watchdog("DecodeAhead.AnAllocationFailureOnTheHelperReachesTheReader");
  Decodes decodes;
  int thrown = 0;
  {
    DecodeAhead ahead(12, [&](std::uint64_t k) { decodes(k); });
    g_armed_by = std::this_thread::get_id();
    g_fail_other_threads = true;
    for (std::uint64_t k = 0; k < 12; ++k) {
      try {
        ahead.Want(k);
      } catch (const std::bad_alloc&) {
        ++thrown;
      }
      if (decodes.Count(k) == 0) decodes(k);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_fail_other_threads = false;
  }
  EXPECT_EQ(thrown, 1);
  for (std::uint64_t k = 0; k < 12; ++k) {
    EXPECT_EQ(decodes.Count(k), 1) << k;
    EXPECT_EQ(decodes.by[k], std::this_thread::get_id()) << k;
  }
}

}  // namespace
}  // namespace tarvolin
