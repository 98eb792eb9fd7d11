#pragma once
// PieceQueue: the bounded queue between the thread that decodes entries and
// the thread that writes them, so that decoding the next entries overlaps
// creating and writing the files of the earlier ones.
//
// A piece is a run of one entry's bytes (a whole small entry, or up to a
// fixed size of a large one), or the failure that ended the entry's read.
// Pieces come out in the order they went in. The queue holds at most
// `byte_limit` bytes of pieces; a producer waits while it is full, but a
// piece is always taken into an empty queue, so a piece larger than the limit
// cannot wait forever. A producer that found the queue full goes on once it
// is at most half full; a waiting consumer goes on once a batch is there, or
// the producer waits or closes.
//
// Either side may Close the queue: the producer when it has nothing more
// (the consumer then takes what is left and sees the end), the consumer when
// it stops early (the producer's next Push then fails at once and it ends).
//
// Thread safety: Push from one producer thread, Pop from one consumer
// thread, Close from either.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvolin {

struct Piece {
  std::size_t entry = 0;            // the entry's position in the job's list
  std::uint64_t entry_size = 0;     // the entry's whole length
  std::vector<std::uint8_t> bytes;  // the next bytes of the entry
  bool last = false;                // the entry's last piece (also when failure is set)
  // Why the entry could not be read further. A text, not the exception, so
  // that no exception object is shared between the two threads.
  std::optional<std::string> failure;
};

class PieceQueue {
 public:
  explicit PieceQueue(std::size_t byte_limit) : byte_limit_(byte_limit) {}
  PieceQueue(const PieceQueue&) = delete;
  PieceQueue& operator=(const PieceQueue&) = delete;

  // Producer: adds the piece, waiting while the queue is full. False, with
  // the piece dropped, once the queue has been closed.
  bool Push(Piece piece);
  // Consumer: the next piece, waiting for one; none once the queue has been
  // closed and every piece pushed before has been taken.
  std::optional<Piece> Pop();
  // Either side: ends the queue. Pushes fail from now on; Pop still hands
  // out what was pushed before.
  void Close();

 private:
  // Whether a waiting consumer has enough to take: a batch of pieces, or
  // whatever there is once the producer waits or has closed.
  bool ConsumerMayGo() const;

  // Each side is woken in batches, not for every piece: a wake-up per small
  // entry costs more than writing the entry's file.
  static constexpr std::size_t kBatchPieces = 16;

  const std::size_t byte_limit_;
  std::mutex mutex_;
  std::condition_variable consumer_wakes_;
  std::condition_variable producer_wakes_;
  std::deque<Piece> pieces_;
  std::size_t bytes_ = 0;  // bytes of the pieces in pieces_
  bool closed_ = false;
  bool consumer_waits_ = false;
  bool producer_waits_ = false;
};

}  // namespace tarvolin
