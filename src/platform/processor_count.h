#pragma once
// How many processors this process may run on at once.

namespace tarvolin {

// The processors the process is allowed to run on (a process pinned to one
// core counts one), at least 1. Work done on a helper thread pays off only
// when there are two or more: on one processor it adds the switches between
// the threads and saves nothing. Safe from any thread.
unsigned UsableProcessorCount();

}  // namespace tarvolin
