#include "container/span_cache.h"

namespace tarvolin {

std::shared_ptr<const DecodedSpan> SpanCache::Get(std::uint64_t owner, std::uint64_t index) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(Key{owner, index});
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->span;
}

std::shared_ptr<DecodedSpan> SpanCache::NewSpan() {
  auto span = std::make_shared<DecodedSpan>();
  std::lock_guard lock(mutex_);
  if (!spare_.empty()) {
    span->bytes = std::move(spare_.back());
    spare_.pop_back();
    span->bytes.clear();
  }
  return span;
}

void SpanCache::Put(std::uint64_t owner, std::uint64_t index, std::shared_ptr<DecodedSpan> span) {
  std::lock_guard lock(mutex_);
  const Key key{owner, index};
  // Two threads may decode the same span at once; the first copy stays.
  if (index_.count(key) != 0) return;
  total_ += span->bytes.size();
  lru_.push_front(Slot{key, std::move(span)});
  index_.emplace(key, lru_.begin());
  EvictLocked();
}

void SpanCache::Forget(std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  for (auto it = lru_.begin(); it != lru_.end();) {
    if (it->key.owner == owner) {
      total_ -= it->span->bytes.size();
      index_.erase(it->key);
      it = lru_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t SpanCache::cached_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void SpanCache::EvictLocked() {
  // The newest span always stays, even when it alone exceeds the budget.
  while (total_ > budget_ && lru_.size() > 1) {
    Slot& last = lru_.back();
    total_ -= last.span->bytes.size();
    // Nobody else can reach a span only the cache holds (new holders come
    // through Get, under this lock), so its memory can be handed on.
    if (last.span.use_count() == 1 && spare_.size() < kSpareBuffers)
      spare_.push_back(std::move(last.span->bytes));
    index_.erase(last.key);
    lru_.pop_back();
  }
}

}  // namespace tarvolin
