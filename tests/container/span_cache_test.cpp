#include "container/span_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tarvolin {
namespace {

std::shared_ptr<DecodedSpan> Filled(SpanCache& cache, std::uint64_t start, std::size_t size) {
  auto span = cache.NewSpan();
  span->start = start;
  span->bytes.assign(size, static_cast<std::uint8_t>(start));
  return span;
}

// The memory of a span is handed on only by its last holder: a reader that
// still holds a span the cache has dropped keeps its bytes, and gives the
// memory on when it lets go.
TEST(SpanCache, MemoryIsHandedOnByTheLastHolderOnly) {
  SpanCache cache(1000);
  cache.Put(1, 0, Filled(cache, 7, 1000));
  std::shared_ptr<const DecodedSpan> held = cache.Get(1, 0);
  cache.Put(1, 1, Filled(cache, 8, 1000));  // drops span 0 from the cache
  ASSERT_EQ(cache.Get(1, 0), nullptr);
  auto fresh = cache.NewSpan();
  EXPECT_EQ(fresh->bytes.capacity(), 0u) << "memory of a span still held was handed on";
  fresh->bytes.assign(1000, 0xEE);
  EXPECT_EQ(held->bytes, std::vector<std::uint8_t>(1000, 7));

  held.reset();  // the last holder lets go
  auto reused = cache.NewSpan();
  EXPECT_GE(reused->bytes.capacity(), 1000u) << "memory of a span let go of was not handed on";
}

// Held spans stay while others come and go, whether held before they came
// or after; let go of, they are dropped like any other, and a help file that
// goes takes its holds with it.
TEST(SpanCache, HeldSpansStayUntilLetGoOf) {
  SpanCache cache(2000);
  cache.Hold(1, 0, true);  // before it is there
  cache.Put(1, 0, Filled(cache, 0, 1000));
  cache.Put(1, 1, Filled(cache, 1, 1000));
  cache.Hold(1, 1, true);  // after
  for (std::uint64_t k = 2; k < 6; ++k) cache.Put(1, k, Filled(cache, k, 1000));
  EXPECT_NE(cache.Get(1, 0), nullptr);
  EXPECT_NE(cache.Get(1, 1), nullptr);
  EXPECT_EQ(cache.Get(1, 2), nullptr) << "others go first";
  EXPECT_NE(cache.Get(1, 5), nullptr) << "the newest stays";

  cache.Hold(1, 0, false);
  cache.Put(1, 6, Filled(cache, 6, 1000));
  EXPECT_EQ(cache.Get(1, 0), nullptr) << "let go of, it goes when room is needed";
  EXPECT_NE(cache.Get(1, 1), nullptr);

  cache.Forget(1);
  cache.Put(1, 1, Filled(cache, 1, 1000));
  for (std::uint64_t k = 7; k < 10; ++k) cache.Put(1, k, Filled(cache, k, 1000));
  EXPECT_EQ(cache.Get(1, 1), nullptr) << "a hold outlived its help file";
  EXPECT_LE(cache.cached_bytes(), 2000u);
}

// A span dropped by a reader done with it leaves the cache at once, well
// within the budget, and its memory serves the next decode; a held one
// stays.
TEST(SpanCache, ADroppedSpanGoesAtOnceUnlessHeld) {
  SpanCache cache(10000);
  cache.Put(1, 0, Filled(cache, 0, 1000));
  cache.Put(1, 1, Filled(cache, 1, 1000));
  cache.Hold(1, 1, true);
  cache.Drop(1, 0);
  cache.Drop(1, 1);
  cache.Drop(1, 7);  // not there: nothing happens
  EXPECT_EQ(cache.Get(1, 0), nullptr);
  EXPECT_NE(cache.Get(1, 1), nullptr) << "a held span was dropped";
  EXPECT_EQ(cache.cached_bytes(), 1000u);
  EXPECT_GE(cache.NewSpan()->bytes.capacity(), 1000u) << "the dropped span's memory was not reused";
}

// Every span put counts its frames of 32 KiB, the last one partial; a copy
// decoded twice counts twice.
TEST(SpanCache, FramesPutCountsEveryDecode) {
  SpanCache cache;
  cache.Put(1, 0, Filled(cache, 0, 0x10000));
  cache.Put(1, 1, Filled(cache, 1, 0x8001));
  cache.Put(1, 1, Filled(cache, 1, 0x8001));
  EXPECT_EQ(cache.frames_put(), 2u + 2u + 2u);
}

// Readers on several threads while others decode into recycled memory: each
// reader sees only the bytes of the span it holds.
TEST(SpanCache, SpansHeldOnOtherThreadsKeepTheirBytes) {
  SpanCache cache(4 * 4096);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint64_t i = 0; i < 2000; ++i) {
        const std::uint64_t index = (i * 7 + static_cast<std::uint64_t>(t)) % 16;
        auto span = cache.Get(1, index);
        if (!span) {
          cache.Put(1, index, Filled(cache, index, 4096));
          span = cache.Get(1, index);
        }
        if (span && std::any_of(span->bytes.begin(), span->bytes.end(),
                                [&](std::uint8_t b) { return b != span->start; }))
          ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  cache.Forget(1);
  EXPECT_EQ(cache.cached_bytes(), 0u);
}

}  // namespace
}  // namespace tarvolin
