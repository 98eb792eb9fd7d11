#pragma once
// Ctrl-C as a request to stop, for the console front end.
//
// The handler only sets a process-wide flag (all that is safe in a signal
// handler); the job looks at it between two files. A second Ctrl-C ends the
// program at once, since the handler removes itself after the first.

namespace tarvolin {

// Installs the SIGINT handler. Call once, on the main thread, at start-up.
void InstallInterruptHandler();
// True once SIGINT has arrived. Safe from any thread.
bool InterruptRequested();

}  // namespace tarvolin
