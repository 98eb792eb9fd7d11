#pragma once
// ByteBoundedQueue: hands items from one producer thread to one consumer
// thread in the order they were pushed, holding at most `byte_limit` bytes of
// them, so that a fast producer cannot fill the memory while the consumer
// lags. The bytes of an item are what the producer says it weighs.
//
// The wake-up rule, the same for every user: each side is woken once per
// batch, not once per item, because a wake-up per small item costs more than
// handling the item.
// - Push waits while the queue holds items and the new one would take it past
//   the bound. An item larger than the whole bound goes into an empty queue,
//   so it never waits forever. A waiting producer is woken once the consumer
//   has drained the queue to half the bound with room for the item (or
//   empty), or the queue has ended.
// - Pop waits only while the queue is empty. A waiting consumer is woken once
//   a batch is there (kBatchItems items, or a quarter of the bound in bytes),
//   or the producer waits itself, or the queue has ended; once woken it takes
//   every item there is before it waits again.
// Each side says under the lock that it waits, and the other side wakes it
// under the same lock as soon as what it waits for holds, so no wake-up is
// lost; neither side waits by polling.
//
// Ending: Close (the producer has nothing more) lets the consumer take what is
// left and then see the end. Abort (either side stops early) drops what is
// queued: Pop sees the end at once. After either, Push fails at once, and a
// producer or consumer waiting is let go.
//
// Thread safety: Push from one producer thread, Pop from one consumer thread,
// Close and Abort from either. The queue must outlive both.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvolin {

template <typename Item>
class ByteBoundedQueue {
 public:
  // A waiting consumer is woken when this many items are queued.
  static constexpr std::size_t kBatchItems = 16;

  explicit ByteBoundedQueue(std::size_t byte_limit) : byte_limit_(byte_limit) {}
  ByteBoundedQueue(const ByteBoundedQueue&) = delete;
  ByteBoundedQueue& operator=(const ByteBoundedQueue&) = delete;

  // Producer: queues item, which weighs `bytes`, waiting while the queue is
  // full. False once the queue has been closed or aborted; item is then left
  // as it was, for the caller to reuse.
  bool Push(Item&& item, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    if (!closed_ && !items_.empty() && !Fits(bytes)) {
      producer_waits_for_ = bytes;
      if (consumer_waits_) consumer_wakes_.notify_one();
      producer_wakes_.wait(lock, [&] { return closed_ || ProducerMayGo(bytes); });
      producer_waits_for_.reset();
    }
    if (closed_) return false;
    bytes_ += bytes;
    items_.push_back({std::move(item), bytes});
    if (consumer_waits_ && ConsumerMayGo()) consumer_wakes_.notify_one();
    return true;
  }

  // Consumer: the next item, waiting for one; none once the queue has been
  // closed and every item pushed before has been taken, or aborted.
  std::optional<Item> Pop() {
    std::unique_lock lock(mutex_);
    if (items_.empty() && !closed_) {
      consumer_waits_ = true;
      consumer_wakes_.wait(lock, [&] { return closed_ || ConsumerMayGo(); });
      consumer_waits_ = false;
    }
    if (items_.empty()) return std::nullopt;
    std::optional<Item> item(std::move(items_.front().item));
    bytes_ -= items_.front().bytes;
    items_.pop_front();
    if (producer_waits_for_ && ProducerMayGo(*producer_waits_for_)) producer_wakes_.notify_one();
    return item;
  }

  // Either side: no more items. Pop still hands out what was pushed before.
  void Close() { End(false); }
  // Either side: stops both at once, dropping what is queued.
  void Abort() { End(true); }

 private:
  struct Entry {
    Item item;
    std::size_t bytes;
  };

  bool Fits(std::size_t bytes) const { return bytes_ + bytes <= byte_limit_; }
  bool ProducerMayGo(std::size_t bytes) const {
    return items_.empty() || (bytes_ <= byte_limit_ / 2 && Fits(bytes));
  }
  bool ConsumerMayGo() const {
    return !items_.empty() &&
           (producer_waits_for_ || items_.size() >= kBatchItems || bytes_ >= byte_limit_ / 4);
  }
  void End(bool drop) {
    std::deque<Entry> dropped;  // destroyed outside the lock
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
      if (drop) {
        dropped.swap(items_);
        bytes_ = 0;
      }
    }
    consumer_wakes_.notify_all();
    producer_wakes_.notify_all();
  }

  const std::size_t byte_limit_;
  std::mutex mutex_;
  std::condition_variable consumer_wakes_;
  std::condition_variable producer_wakes_;
  std::deque<Entry> items_;
  std::size_t bytes_ = 0;  // the bytes of the items in items_
  bool closed_ = false;
  bool consumer_waits_ = false;
  // While the producer waits: the bytes of the item it waits to push.
  std::optional<std::size_t> producer_waits_for_;
};

}  // namespace tarvolin
