#pragma once
// Watchdog: ends the test program when a test has not finished within its
// time. A test of threads that wait for each other fails by hanging when a
// wake-up is missing; a thread blocked for ever cannot be freed or joined,
// so rather than wait out the runner's time-out the watchdog prints what
// hung and aborts the program at once.
//
// Arm one at the start of such a test; it is disarmed when it goes. Owns a
// thread of its own that only waits.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tarvolin::test {

class Watchdog {
 public:
  static constexpr std::chrono::seconds kDefault{20};

  explicit Watchdog(std::string what, std::chrono::seconds limit = kDefault);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool disarmed_ = false;
  std::thread thread_;
};

}  // namespace tarvolin::test
