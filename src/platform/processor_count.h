#pragma once
// How many processors this process may run on at once, and which ones a
// thread runs on.

#if defined(__linux__)
#include <sched.h>
#endif

#include <thread>

namespace tarvolin {

// The processors the process is allowed to run on (a process pinned to one
// core counts one), at least 1. Work done on a helper thread pays off only
// when there are two or more: on one processor it adds the switches between
// the threads and saves nothing. Safe from any thread.
unsigned UsableProcessorCount();

// The processor the calling thread runs on now; -1 where the system does
// not say.
int CurrentProcessor();

// The processors a thread may run on. For a helper thread that should work
// beside the thread that starts it: where the processors share no cache
// (some virtual machines show none), the system may start the new thread
// on its starter's processor and keep both there, taking turns, for the
// whole run. Started apart, each wakes where it last ran.
// Where the system cannot tell or set a thread's processors, a set is
// empty and applying it does nothing. A value; safe from any thread.
class ProcessorSet {
 public:
  // The processors the calling thread may run on.
  static ProcessorSet OfCallingThread();
  // This set without `processor`; the set itself when that would leave it
  // empty, or when it lacks the processor (-1 included).
  ProcessorSet Without(int processor) const;
  bool Contains(int processor) const;
  int Count() const;
  // Lets the thread run on these processors only; it moves at once when it
  // runs elsewhere. False when the system refused (or has no sets).
  bool ApplyTo(std::thread& thread) const;
  bool ApplyToCallingThread() const;

 private:
#if defined(__linux__)
  cpu_set_t set_{};
#endif
};

}  // namespace tarvolin
