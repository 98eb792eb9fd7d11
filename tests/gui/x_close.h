#pragma once
// Asks a window on an X server to close as a window manager's close button
// does: the WM_DELETE_WINDOW message. Kept apart because Xlib's macros
// (None, Bool, Status) clash with Qt's and GoogleTest's names.

#include <string>

namespace tarvolin::test {

// False when the display cannot be opened.
bool AskWindowToClose(const std::string& display, unsigned long window);

}  // namespace tarvolin::test
