#include "container/span_cache.h"

#include <iterator>

namespace tarvolin {

namespace {
constexpr std::size_t kFrameBytes = 0x8000;  // the LZX decoder's frame
}  // namespace

std::shared_ptr<const DecodedSpan> SpanCache::Get(std::uint64_t owner, std::uint64_t index) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(Key{owner, index});
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->span;
}

void SpanCache::SparePool::Give(std::vector<std::uint8_t> bytes) {
  if (bytes.capacity() == 0) return;
  std::lock_guard lock(mutex_);
  if (buffers_.size() < kMaxBuffers) buffers_.push_back(std::move(bytes));
}

std::vector<std::uint8_t> SpanCache::SparePool::Take() {
  std::lock_guard lock(mutex_);
  if (buffers_.empty()) return {};
  std::vector<std::uint8_t> bytes = std::move(buffers_.back());
  buffers_.pop_back();
  return bytes;
}

void SpanCache::Recycler::operator()(DecodedSpan* span) const {
  // Runs once, in whichever thread let go of the span last; the shared
  // count's release and acquire order every holder's reads before this.
  std::unique_ptr<DecodedSpan> owned(span);
  try {
    pool->Give(std::move(owned->bytes));
  } catch (...) {
    // A full pool's vector could not grow: the memory is simply freed.
  }
}

std::shared_ptr<DecodedSpan> SpanCache::NewSpan() {
  std::unique_ptr<DecodedSpan, Recycler> span(new DecodedSpan, Recycler{spare_});
  span->bytes = spare_->Take();
  return std::shared_ptr<DecodedSpan>(std::move(span));
}

void SpanCache::Put(std::uint64_t owner, std::uint64_t index, std::shared_ptr<DecodedSpan> span) {
  std::lock_guard lock(mutex_);
  frames_put_ += (span->bytes.size() + kFrameBytes - 1) / kFrameBytes;
  const Key key{owner, index};
  // Two threads may decode the same span at once; the first copy stays.
  if (index_.count(key) != 0) return;
  total_ += span->bytes.size();
  if (HeldLocked(key)) held_bytes_ += span->bytes.size();
  lru_.push_front(Slot{key, std::move(span)});
  index_.emplace(key, lru_.begin());
  EvictLocked();
}

void SpanCache::Forget(std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  for (auto it = lru_.begin(); it != lru_.end();) {
    if (it->key.owner == owner) {
      total_ -= it->span->bytes.size();
      if (HeldLocked(it->key)) held_bytes_ -= it->span->bytes.size();
      index_.erase(it->key);
      it = lru_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(held_, [owner](const Key& key) { return key.owner == owner; });
}

void SpanCache::Hold(std::uint64_t owner, std::uint64_t index, bool hold) {
  std::lock_guard lock(mutex_);
  const Key key{owner, index};
  if (hold == HeldLocked(key)) return;
  const auto it = index_.find(key);
  const std::size_t bytes = it == index_.end() ? 0 : it->second->span->bytes.size();
  if (hold) {
    held_.insert(key);
    held_bytes_ += bytes;
  } else {
    held_.erase(key);
    held_bytes_ -= bytes;
    EvictLocked();
  }
}

void SpanCache::Drop(std::uint64_t owner, std::uint64_t index) {
  std::lock_guard lock(mutex_);
  const Key key{owner, index};
  const auto it = index_.find(key);
  if (it == index_.end() || HeldLocked(key)) return;
  total_ -= it->second->span->bytes.size();
  lru_.erase(it->second);
  index_.erase(it);
}

std::size_t SpanCache::cached_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::uint64_t SpanCache::frames_put() const {
  std::lock_guard lock(mutex_);
  return frames_put_;
}

void SpanCache::EvictLocked() {
  // The newest span always stays, even when it alone exceeds the budget;
  // held ones are passed over.
  auto it = lru_.end();
  while (total_ > budget_ && it != lru_.begin() && std::prev(it) != lru_.begin()) {
    --it;
    if (HeldLocked(it->key)) continue;
    total_ -= it->span->bytes.size();
    index_.erase(it->key);
    it = lru_.erase(it);
  }
}

}  // namespace tarvolin
