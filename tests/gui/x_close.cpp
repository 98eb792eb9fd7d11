/*
 * Opens its own connection to the named X display and sends the window a WM_PROTOCOLS client
 * message carrying WM_DELETE_WINDOW. It then flushes the message and closes the connection.
 */
#include "x_close.h"

#include <X11/Xlib.h>

namespace tarvolin::test {

bool AskWindowToClose(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the event to the client that created the window, which is the
  // program under test.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

}  // namespace tarvolin::test
