#include "app/hand_over_queue.h"

#include <algorithm>

namespace tarvolin {

void HandOverQueue::Synchronize(const std::function<void()>& fn) {
  // The request lives on the worker's stack: the worker cannot leave this
  // function before the owner has marked it done.
  Request request{&fn, nullptr, false};
  std::unique_lock lock(mutex_);
  if (closed_) throw HandOverClosed();
  waiting_.push_back(&request);
  changed_.notify_all();
  if (on_queued_) {
    lock.unlock();
    try {
      on_queued_();
    } catch (...) {
      // The owner was not woken (waking it may allocate, and fail). Take the
      // request back so that no pointer to this frame stays queued; if the
      // owner has taken it meanwhile, it runs, and its result counts.
      lock.lock();
      const auto queued = std::find(waiting_.begin(), waiting_.end(), &request);
      if (queued != waiting_.end()) {
        waiting_.erase(queued);
        throw;
      }
    }
    if (!lock.owns_lock()) lock.lock();
  }
  changed_.wait(lock, [&] { return request.done; });
  if (request.failure) std::rethrow_exception(request.failure);
}

void HandOverQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
    if (closed_) return;
    RunFront(lock);
  }
}

bool HandOverQueue::RunWaiting() {
  std::unique_lock lock(mutex_);
  while (!closed_ && !waiting_.empty()) RunFront(lock);
  return !closed_;
}

void HandOverQueue::RunFront(std::unique_lock<std::mutex>& lock) {
  Request* request = waiting_.front();
  waiting_.pop_front();
  // The function may take long (a message box, the whole menu): run it
  // without holding the lock so that Close stays possible meanwhile.
  lock.unlock();
  try {
    (*request->fn)();
  } catch (...) {
    request->failure = std::current_exception();
  }
  lock.lock();
  request->done = true;
  changed_.notify_all();
}

std::size_t HandOverQueue::WaitingCount() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void HandOverQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (Request* request : waiting_) {
    request->failure = std::make_exception_ptr(HandOverClosed());
    request->done = true;
  }
  waiting_.clear();
  changed_.notify_all();
}

}  // namespace tarvolin
