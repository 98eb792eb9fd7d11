#include "platform/processor_count.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tarvolin {

unsigned UsableProcessorCount() {
#if defined(__linux__)
  // The affinity mask, not the processors online: a run under taskset or in
  // a container limited to some cores may use only those.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

}  // namespace tarvolin
