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
