/*
 * A thread started here waits up to the limit; unless the destructor disarms it first, it prints
 * what hung and aborts the program.
 */
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tarvolin::test {

Watchdog::Watchdog(std::string what, std::chrono::seconds limit)
    : thread_([this, what = std::move(what), limit] {
        std::unique_lock lock(mutex_);
        // The predicate catches a disarm made before waiting and skips spurious wake-ups.
        if (done_.wait_for(lock, limit, [this] { return disarmed_; })) return;
        // The failures reported so far are in the buffers: out with them.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: still waiting after %lld s: a wake-up is missing\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
      }) {}

Watchdog::~Watchdog() {
  {
    // The flag is set under the lock so the waiter cannot miss it.
    std::lock_guard lock(mutex_);
    disarmed_ = true;
  }
  done_.notify_all();
  thread_.join();
}

}  // namespace tarvolin::test
