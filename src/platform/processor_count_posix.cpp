/*
 * Reads and sets processor affinity through the sched and pthread calls on Linux. Elsewhere the
 * count comes from the standard library, every set is empty, and applying a set does nothing.
 */
#include "platform/processor_count.h"

#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace tarvolin {

unsigned UsableProcessorCount() {
#if defined(__linux__)
  // The affinity mask, not the processors online: a run under taskset or in
  // a container limited to some cores may use only those.
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the affinity query fails or counts nothing, hardware_concurrency is used instead; it may
  // report 0, which becomes 1 so the result is never below 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

int CurrentProcessor() {
#if defined(__linux__)
  // sched_getcpu itself returns -1 when it fails, the same value the other systems give.
  return sched_getcpu();
#else
  return -1;
#endif
}

ProcessorSet ProcessorSet::OfCallingThread() {
  ProcessorSet result;
#if defined(__linux__)
  // A failed query leaves the set empty, so Count is 0 and both Apply methods return false without
  // asking the system.
  if (sched_getaffinity(0, sizeof result.set_, &result.set_) != 0) CPU_ZERO(&result.set_);
#endif
  return result;
}

ProcessorSet ProcessorSet::Without(int processor) const {
  ProcessorSet result = *this;
#if defined(__linux__)
  // Contains checks the range first, so -1 never reaches CPU_CLR, and the Count check keeps a
  // one-processor set from becoming empty.
  if (Contains(processor) && Count() > 1) CPU_CLR(processor, &result.set_);
#else
  (void)processor;
#endif
  return result;
}

bool ProcessorSet::Contains(int processor) const {
#if defined(__linux__)
  return processor >= 0 && processor < CPU_SETSIZE && CPU_ISSET(processor, &set_);
#else
  (void)processor;
  return false;
#endif
}

int ProcessorSet::Count() const {
#if defined(__linux__)
  return CPU_COUNT(&set_);
#else
  return 0;
#endif
}

bool ProcessorSet::ApplyTo(std::thread& thread) const {
#if defined(__linux__)
  // An empty set is refused before the system call, and a thread that is not joinable has no
  // handle to apply a set to.
  return Count() > 0 && thread.joinable() &&
         pthread_setaffinity_np(thread.native_handle(), sizeof set_, &set_) == 0;
#else
  (void)thread;
  return false;
#endif
}

bool ProcessorSet::ApplyToCallingThread() const {
#if defined(__linux__)
  return Count() > 0 && sched_setaffinity(0, sizeof set_, &set_) == 0;
#else
  return false;
#endif
}

}  // namespace tarvolin
