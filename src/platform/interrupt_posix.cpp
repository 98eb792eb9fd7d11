#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>

namespace tarvolin {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalStatusBase = 128;

// The one piece of global mutable state: a signal can reach the program
// only through a global. It holds the first stop signal, 0 before one.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler needs a lock-free flag");

extern "C" void OnStopSignal(int signal_number) {
  int none = 0;
  g_stop_signal.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next signal of the kind takes the default way out.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal_number : kStopSignals) {
    // A signal ignored on entry stays ignored (nohup, a background job).
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

bool InterruptRequested() { return g_stop_signal.load(std::memory_order_relaxed) != 0; }

int InterruptExitStatus() {
  const int signal_number = g_stop_signal.load(std::memory_order_relaxed);
  return signal_number == 0 ? 0 : kSignalStatusBase + signal_number;
}

}  // namespace tarvolin
