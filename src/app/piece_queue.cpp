#include "app/piece_queue.h"

#include <utility>

namespace tarvolin {

bool PieceQueue::Push(Piece piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return closed_ || pieces_.empty() || bytes_ + piece.bytes.size() <= byte_limit_;
  });
  if (closed_) return false;
  bytes_ += piece.bytes.size();
  pieces_.push_back(std::move(piece));
  lock.unlock();
  changed_.notify_all();
  return true;
}

std::optional<Piece> PieceQueue::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || !pieces_.empty(); });
  if (pieces_.empty()) return std::nullopt;
  Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  bytes_ -= piece.bytes.size();
  lock.unlock();
  changed_.notify_all();
  return piece;
}

void PieceQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace tarvolin
