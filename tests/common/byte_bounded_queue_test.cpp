#include "common/byte_bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/watchdog.h"

namespace tarvolin {
namespace {

// An item that weighs its bytes, as the queue's users push them.
struct Piece {
  std::size_t entry = 0;
  std::vector<std::uint8_t> bytes;
  bool last = false;
};
using PieceQueue = ByteBoundedQueue<Piece>;

Piece MakePiece(std::size_t entry, std::size_t size, bool last) {
  Piece piece;
  piece.entry = entry;
  piece.bytes.assign(size, static_cast<std::uint8_t>(entry));
  piece.last = last;
  return piece;
}

bool Push(PieceQueue& queue, Piece piece) {
  const std::size_t bytes = piece.bytes.size();
  return queue.Push(std::move(piece), bytes);
}

// A producer on its own thread that pushes one piece and records that the
// push has returned, and with what.
class PushInThread {
 public:
  PushInThread(PieceQueue& queue, Piece piece)
      : thread_([this, &queue, p = std::move(piece)]() mutable {
          accepted_ = Push(queue, std::move(p));
          done_ = true;
        }) {}
  ~PushInThread() { thread_.join(); }
  // True once the push has returned; waits up to a while for it.
  bool Returned(std::chrono::milliseconds wait) const {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done_;
  }
  bool accepted() const { return accepted_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> accepted_{false};
  std::thread thread_;
};

// A consumer on its own thread that pops one piece and records that the
// pop has returned, and with what.
class PopInThread {
 public:
  explicit PopInThread(PieceQueue& queue)
      : thread_([this, &queue] {
          got_piece_ = queue.Pop().has_value();
          done_ = true;
        }) {}
  ~PopInThread() { thread_.join(); }
  bool Returned(std::chrono::milliseconds wait) const {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done_;
  }
  bool got_piece() const { return got_piece_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> got_piece_{false};
  std::thread thread_;
};

constexpr auto kBlocked = std::chrono::milliseconds(50);
constexpr auto kSoon = std::chrono::seconds(10);

TEST(ByteBoundedQueueTest, PiecesComeOutInOrderAndEndAfterTheProducerCloses) {
  const test::Watchdog watchdog("PieceQueueTest.PiecesComeOutInOrderAndEndAfterTheProducerCloses");
  PieceQueue queue(1000);
  // Pieces of every size from none to over the limit, so that the producer
  // waits now and then while the consumer takes them.
  const std::size_t sizes[] = {0, 1, 999, 1000, 1001, 5, 400, 700, 0, 2500, 3};
  std::thread producer([&] {
    std::size_t entry = 0;
    for (std::size_t size : sizes) {
      ASSERT_TRUE(Push(queue, MakePiece(entry, size, entry % 2 == 0)));
      ++entry;
    }
    queue.Close();
  });
  std::size_t expected = 0;
  while (std::optional<Piece> piece = queue.Pop()) {
    ASSERT_LT(expected, std::size(sizes));
    EXPECT_EQ(piece->entry, expected);
    EXPECT_EQ(piece->bytes.size(), sizes[expected]);
    EXPECT_EQ(piece->last, expected % 2 == 0);
    ++expected;
  }
  producer.join();
  EXPECT_EQ(expected, std::size(sizes));
  EXPECT_FALSE(queue.Pop().has_value());
}

TEST(ByteBoundedQueueTest, FullQueueHoldsTheProducerUntilBytesAreTaken) {
  const test::Watchdog watchdog("PieceQueueTest.FullQueueHoldsTheProducerUntilBytesAreTaken");
  PieceQueue queue(100);
  ASSERT_TRUE(Push(queue, MakePiece(0, 60, true)));
  ASSERT_TRUE(Push(queue, MakePiece(1, 40, true)));  // exactly full
  {
    PushInThread waiting(queue, MakePiece(2, 1, true));
    EXPECT_FALSE(waiting.Returned(kBlocked));
    EXPECT_EQ(queue.Pop()->entry, 0u);
    EXPECT_TRUE(waiting.Returned(kSoon));
    EXPECT_TRUE(waiting.accepted());
  }
  // A piece larger than the whole limit waits for an empty queue, then goes in.
  {
    PushInThread waiting(queue, MakePiece(3, 250, true));
    EXPECT_FALSE(waiting.Returned(kBlocked));
    EXPECT_EQ(queue.Pop()->entry, 1u);
    EXPECT_FALSE(waiting.Returned(kBlocked));
    EXPECT_EQ(queue.Pop()->entry, 2u);
    EXPECT_TRUE(waiting.Returned(kSoon));
  }
  EXPECT_EQ(queue.Pop()->bytes.size(), 250u);
}

TEST(ByteBoundedQueueTest, ConsumerThatStopsReleasesAWaitingProducer) {
  const test::Watchdog watchdog("PieceQueueTest.ConsumerThatStopsReleasesAWaitingProducer");
  PieceQueue queue(10);
  ASSERT_TRUE(Push(queue, MakePiece(0, 10, true)));
  {
    PushInThread waiting(queue, MakePiece(1, 10, true));
    EXPECT_FALSE(waiting.Returned(kBlocked));
    queue.Close();
    EXPECT_TRUE(waiting.Returned(kSoon));
    EXPECT_FALSE(waiting.accepted());
  }
  EXPECT_FALSE(Push(queue, MakePiece(2, 0, true)));
  // What went in before the close still comes out, and then the end.
  EXPECT_EQ(queue.Pop()->entry, 0u);
  EXPECT_FALSE(queue.Pop().has_value());
}

// A consumer waits only on an empty queue, and is woken by a batch, by a
// producer that waits itself, or by the end: after pieces short of a batch,
// a close hands them out, then the end.
TEST(ByteBoundedQueueTest, CloseWakesAWaitingConsumer) {
  const test::Watchdog watchdog("PieceQueueTest.CloseWakesAWaitingConsumer");
  for (const std::size_t pushed : {0u, 3u}) {
    SCOPED_TRACE(pushed);
    PieceQueue queue(1000);
    {
      PopInThread popping(queue);
      EXPECT_FALSE(popping.Returned(kBlocked));
      for (std::size_t k = 0; k < pushed; ++k) ASSERT_TRUE(Push(queue, MakePiece(k, 1, true)));
      queue.Close();
      EXPECT_TRUE(popping.Returned(kSoon));
      EXPECT_EQ(popping.got_piece(), pushed > 0);
    }
    for (std::size_t k = 1; k < pushed; ++k) EXPECT_EQ(queue.Pop()->entry, k);
    EXPECT_FALSE(queue.Pop().has_value());
  }
}

// A consumer that finds pieces takes them all without waiting for a batch.
TEST(ByteBoundedQueueTest, PiecesThereAreTakenWithoutWaiting) {
  const test::Watchdog watchdog("PieceQueueTest.PiecesThereAreTakenWithoutWaiting");
  PieceQueue queue(1000);
  for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(Push(queue, MakePiece(k, 1, true)));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(queue.Pop()->entry, k);
}

// A producer that waits on a full queue wakes a consumer that waits for a
// batch, whatever the sizes: neither is left waiting for the other.
TEST(ByteBoundedQueueTest, AWaitingProducerWakesAConsumerShortOfABatch) {
  const test::Watchdog watchdog("PieceQueueTest.AWaitingProducerWakesAConsumerShortOfABatch");
  PieceQueue queue(40);
  std::thread producer([&] {
    for (std::size_t k = 0; k < 200; ++k) ASSERT_TRUE(Push(queue, MakePiece(k, k % 7 * 3, true)));
    queue.Close();
  });
  std::size_t taken = 0;
  while (std::optional<Piece> piece = queue.Pop()) EXPECT_EQ(piece->entry, taken++);
  producer.join();
  EXPECT_EQ(taken, 200u);
}

// Abort, from either side, drops what is queued and lets both sides go: the
// consumer sees the end at once and a push fails, leaving its piece whole.
TEST(ByteBoundedQueueTest, AbortDropsThePiecesAndLetsBothSidesGo) {
  const test::Watchdog watchdog("PieceQueueTest.AbortDropsThePiecesAndLetsBothSidesGo");
  {
    PieceQueue queue(10);
    ASSERT_TRUE(Push(queue, MakePiece(0, 10, true)));
    PushInThread waiting(queue, MakePiece(1, 5, true));
    EXPECT_FALSE(waiting.Returned(kBlocked));
    queue.Abort();
    EXPECT_TRUE(waiting.Returned(kSoon));
    EXPECT_FALSE(waiting.accepted());
    EXPECT_FALSE(queue.Pop().has_value());
  }
  {
    PieceQueue queue(10);
    PopInThread popping(queue);
    EXPECT_FALSE(popping.Returned(kBlocked));
    queue.Abort();
    EXPECT_TRUE(popping.Returned(kSoon));
    EXPECT_FALSE(popping.got_piece());
  }
  {
    PieceQueue queue(10);
    queue.Abort();
    Piece refused = MakePiece(7, 4, true);
    EXPECT_FALSE(queue.Push(std::move(refused), 4));
    EXPECT_EQ(refused.entry, 7u);
    EXPECT_EQ(refused.bytes.size(), 4u);
  }
}

}  // namespace
}  // namespace tarvolin
