#pragma once
// HandOverQueue: runs functions handed over by worker threads on the one
// thread that owns the queue, and hands the result back.
//
// A worker calls Synchronize, which blocks until the owner thread has run the
// function inside Run; an exception thrown by the function is carried back
// and thrown again in the worker. This is the synchronous hand-over that
// keeps every touch of the front end on its main thread.
//
// Thread safety: Synchronize and Close may be called from any thread; Run
// and RunWaiting from the owner thread only. The queue must outlive every
// caller.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace tarvolin {

// Thrown by Synchronize once the queue has been closed.
class HandOverClosed : public std::runtime_error {
 public:
  HandOverClosed() : std::runtime_error("the main thread no longer takes work") {}
};

class HandOverQueue {
 public:
  HandOverQueue() = default;
  // For an owner that runs an event loop of its own (a window): on_queued is
  // called on the worker's thread, outside the queue's lock, each time a
  // function has been queued; it wakes the owner, which then calls
  // RunWaiting. It must be cheap and must not wait for the owner.
  explicit HandOverQueue(std::function<void()> on_queued) : on_queued_(std::move(on_queued)) {}

  // Worker side: runs fn on the owner thread and waits for it. When
  // on_queued throws before the owner has taken fn, fn is withdrawn and the
  // exception is thrown here.
  void Synchronize(const std::function<void()>& fn);
  // Owner side: runs handed-over functions until the queue is closed.
  void Run();
  // Owner side: runs the functions waiting now and returns; false once the
  // queue has been closed.
  bool RunWaiting();
  // Any thread: makes Run return after the function it is running, fails
  // every function still waiting and every later call of Synchronize with
  // HandOverClosed. A front end that shuts down closes its queue before it
  // waits for a worker, so that neither waits for the other.
  void Close();
  // Any thread: how many functions wait to be run now.
  std::size_t WaitingCount();

 private:
  struct Request {
    const std::function<void()>* fn;
    std::exception_ptr failure;
    bool done = false;
  };

  // Runs the first waiting function with the lock released; lock held on
  // entry and on return.
  void RunFront(std::unique_lock<std::mutex>& lock);

  std::function<void()> on_queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request*> waiting_;
  bool closed_ = false;
};

}  // namespace tarvolin
