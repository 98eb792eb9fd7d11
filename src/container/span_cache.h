#pragma once
// A bounded, thread-safe cache of decoded spans of compressed sections.
//
// A span is one reset interval of output (64 KiB in typical files), decoded
// once and then shared: the cache hands out shared_ptr, so a reader keeps
// the span it is reading from alive even after the cache has dropped it.
// When the total size of the cached spans exceeds the budget, the least
// recently used spans are dropped.
//
// Thread safety: every member may be called from any thread at once.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvolin {

// Decoded bytes of one reset interval of a compressed section: its frames
// that decoded, in order. When a frame is damaged, bytes end before it and
// `damage` says why; the interval's later frames are not held either.
struct DecodedSpan {
  std::uint64_t start = 0;  // offset of bytes[0] in the decompressed section
  std::vector<std::uint8_t> bytes;
  std::string damage;  // empty when every frame of the interval decoded
};

class SpanCache {
 public:
  // 32 intervals of the usual 64 KiB: reads that go through a file in order
  // need a few (the one read and those decoded ahead), and the budget is a
  // large part of the program's memory.
  static constexpr std::size_t kDefaultBudget = 2u << 20;

  explicit SpanCache(std::size_t budget_bytes = kDefaultBudget) : budget_(budget_bytes) {}

  // owner: a number unique to one parsed help file; index: the interval.
  std::shared_ptr<const DecodedSpan> Get(std::uint64_t owner, std::uint64_t index);
  void Put(std::uint64_t owner, std::uint64_t index, std::shared_ptr<DecodedSpan> span);
  // A span to decode into. Its bytes are often the memory of one that was
  // dropped, old contents and size included (clear them before appending),
  // so that steady reading neither asks the system for fresh pages nor
  // fills them. A span gives its memory back when its last holder lets go
  // of it (the cache or a reader, whichever is last), so memory is handed on
  // only by the one that owned it last.
  std::shared_ptr<DecodedSpan> NewSpan();
  // Drops every span of one owner (its help file is gone).
  void Forget(std::uint64_t owner);

  // hold: the span (there or still to come) is not dropped until it is let
  // go of again, for a reader that knows it will read it again. Held spans
  // count against the budget, but others go first; the one who holds them
  // bounds them (they may exceed the budget).
  void Hold(std::uint64_t owner, std::uint64_t index, bool hold);

  // Drops one span unless it is held: for a reader that will not read it
  // again, so that its memory serves the next decode (through NewSpan) as
  // soon as the last reader lets go of it, instead of fresh memory while
  // the budget lasts.
  void Drop(std::uint64_t owner, std::uint64_t index);

  std::size_t cached_bytes() const;
  std::size_t budget() const { return budget_; }
  // Frames of 32 KiB (the last one of a section shorter) in every span ever
  // Put, a duplicate included: how much decoding reads have cost, for tests
  // and benchmarks to compare with the frames a help file holds.
  std::uint64_t frames_put() const;

 private:
  struct Key {
    std::uint64_t owner;
    std::uint64_t index;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.owner * 0x9E3779B97F4A7C15ull ^ k.index);
    }
  };
  struct Slot {
    Key key;
    std::shared_ptr<DecodedSpan> span;
  };
  // The memory of spans let go of, waiting for NewSpan. Shared with the
  // spans' deleters, which may run after the cache is gone.
  class SparePool {
   public:
    static constexpr std::size_t kMaxBuffers = 8;
    void Give(std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> Take();

   private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> buffers_;
  };
  // Deletes a span after moving its memory to the pool.
  struct Recycler {
    std::shared_ptr<SparePool> pool;
    void operator()(DecodedSpan* span) const;
  };

  void EvictLocked();
  bool HeldLocked(const Key& key) const { return held_.count(key) != 0; }

  mutable std::mutex mutex_;
  std::size_t budget_;
  std::size_t total_ = 0;       // bytes of every cached span
  std::size_t held_bytes_ = 0;  // of them, bytes of held ones
  std::uint64_t frames_put_ = 0;
  std::list<Slot> lru_;  // most recently used first
  std::unordered_map<Key, std::list<Slot>::iterator, KeyHash> index_;
  std::unordered_set<Key, KeyHash> held_;
  std::shared_ptr<SparePool> spare_ = std::make_shared<SparePool>();
};

}  // namespace tarvolin
