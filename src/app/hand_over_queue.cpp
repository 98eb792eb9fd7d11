#include "app/hand_over_queue.h"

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
    on_queued_();
    lock.lock();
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
