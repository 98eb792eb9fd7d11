/*
 * The producer and consumer share pieces_, bytes_ and the two wait flags under one mutex. The
 * producer blocks when a piece would overflow byte_limit_ and wakes only once the queue is at or
 * below half full. The consumer waits for a batch, or a quarter of the limit, unless the queue is
 * closed or the producer is stuck.
 */
#include "app/piece_queue.h"

#include <utility>

namespace tarvolin {

bool PieceQueue::ConsumerMayGo() const {
  // The producer_waits_ term avoids both threads waiting at once: a blocked producer lets the
  // consumer take even a partial batch.
  return closed_ || producer_waits_ || pieces_.size() >= kBatchPieces ||
         (!pieces_.empty() && bytes_ >= byte_limit_ / 4);
}

bool PieceQueue::Push(Piece piece) {
  std::unique_lock lock(mutex_);
  const auto fits = [&] { return bytes_ + piece.bytes.size() <= byte_limit_; };
  // A piece pushed into an empty queue is always accepted, even one larger than the whole limit.
  // Example: with an 8 MiB limit, 6 MiB queued and a 3 MiB piece, the producer waits until at most
  // 4 MiB remain.
  if (!closed_ && !pieces_.empty() && !fits()) {
    producer_waits_ = true;
    if (consumer_waits_) consumer_wakes_.notify_one();
    producer_wakes_.wait(
        lock, [&] { return closed_ || pieces_.empty() || (bytes_ <= byte_limit_ / 2 && fits()); });
    producer_waits_ = false;
  }
  if (closed_) return false;
  bytes_ += piece.bytes.size();
  pieces_.push_back(std::move(piece));
  if (consumer_waits_ && ConsumerMayGo()) consumer_wakes_.notify_one();
  return true;
}

std::optional<Piece> PieceQueue::Pop() {
  std::unique_lock lock(mutex_);
  if (pieces_.empty() || !ConsumerMayGo()) {
    consumer_waits_ = true;
    consumer_wakes_.wait(lock, [&] { return closed_ || (!pieces_.empty() && ConsumerMayGo()); });
    consumer_waits_ = false;
  }
  // The result is empty only when the queue is closed and drained; pieces pushed before Close are
  // still popped.
  if (pieces_.empty()) return std::nullopt;
  Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  bytes_ -= piece.bytes.size();
  if (producer_waits_ && (pieces_.empty() || bytes_ <= byte_limit_ / 2))
    producer_wakes_.notify_one();
  return piece;
}

void PieceQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    // After this, Push returns false and waiting threads leave their waits.
    closed_ = true;
  }
  consumer_wakes_.notify_all();
  producer_wakes_.notify_all();
}

}  // namespace tarvolin
