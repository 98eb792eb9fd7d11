#pragma once
// Opens a document, folder or web address with the system's default handler.
//
// Fire and forget: the handler (xdg-open on POSIX) is started detached, its
// output is discarded, and the program never waits for it. ShellOpen looks
// at nothing more. ShellOpenWatched also says whether the handler could be
// started, and lets the caller learn, whenever it likes, how the handler
// ended: a program that cannot open the target says why and where the
// target is.
// Safe from any thread.

#include <string>

namespace tarvolin {

void ShellOpen(const std::string& target);

// A handler started by ShellOpenWatched.
struct ShellOpening {
  // Why no handler could be started ("xdg-open is not installed"); empty
  // when one was, and then the two below are set.
  std::string failure;
  // Becomes readable (for poll, or a window's socket notifier) once the
  // handler has ended. Owned: FinishShellOpen closes it.
  int ended = -1;
  // The process that waits for the handler, collected by FinishShellOpen.
  int watcher = -1;
};

// Starts the handler as ShellOpen does. The handler runs in a session of
// its own and outlives the program; a small process of ours waits for it
// and reports its end through `ended`.
ShellOpening ShellOpenWatched(const std::string& target);

// Once `ended` is readable (it blocks until then): empty when the handler
// succeeded, else why not ("xdg-open ended with status 4"). Closes `ended`
// and collects the watcher.
std::string FinishShellOpen(ShellOpening& opening);

}  // namespace tarvolin
