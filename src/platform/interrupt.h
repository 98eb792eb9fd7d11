#pragma once
// Ctrl-C, SIGTERM and SIGHUP as a request to stop, for the console front end.
//
// The handler only records the first signal in a process-wide flag (all
// that is safe in a signal handler); the job looks at it between two files,
// so that only whole files are left behind. A second signal of the same kind
// ends the program at once, since each handler removes itself after its
// first signal.

namespace tarvolin {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, leaving a signal that
// the program was started with ignored as it is. Call once, on the main
// thread, at start-up.
void InstallInterruptHandler();
// True once one of those signals has arrived. Safe from any thread.
bool InterruptRequested();
// The exit status of a run stopped this way, as a shell reports a program
// ended by the signal: 128 plus its number (130 Ctrl-C, 143 SIGTERM, 129
// SIGHUP); 0 while no signal has arrived. Safe from any thread.
int InterruptExitStatus();

}  // namespace tarvolin
