#pragma once
// The window program's "process pending window messages" hook
// (common/message_pump.h): while the core walks a help file or renders a
// menu on the main thread, the window repaints, runs its timers and takes
// clicks.
//
// The hook runs Qt's pending events at most every 20 ms of the work, so
// that a walk of 20,000 entries is not slowed by 20,000 event loop passes;
// called off the main thread it does nothing.
//
// Threads: install and remove on the main thread.

namespace tarvolin::gui {

// Installs the hook for as long as the object lives.
class EventPump {
 public:
  EventPump();
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;
};

}  // namespace tarvolin::gui
