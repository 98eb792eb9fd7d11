#pragma once
// The "process pending window messages" hook.
//
// Long-running work of the core (the readers' walk of a help file, the menu
// rendering) calls ProcessMessages() now and then so that a window can
// repaint and handle input meanwhile. The core knows no window: a window
// program installs a hook that does the work (for example, processes its
// toolkit's pending events); without a hook ProcessMessages() does nothing.
//
// There is one hook per process. SetProcessMessagesHook may be called from any
// thread at any time; ProcessMessages runs the hook on the calling thread,
// outside any lock, so the hook may itself call ProcessMessages or replace
// the hook. The core calls ProcessMessages only on the thread that builds
// readers and menus (the main thread of a window program); a hook that must
// run on one particular thread should check where it is called.

#include <functional>

namespace tarvolin {

// Runs the installed hook, if any.
void ProcessMessages();

// Installs the hook; an empty function removes it.
void SetProcessMessagesHook(std::function<void()> hook);

}  // namespace tarvolin
