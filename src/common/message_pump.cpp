#include "common/message_pump.h"

#include <memory>
#include <mutex>
#include <utility>

namespace tarvolin {
namespace {

// The hook is held through a shared pointer so that ProcessMessages can take
// its own reference under the lock and run the hook after releasing it: a
// hook that re-enters ProcessMessages or replaces itself must not deadlock,
// and a replaced hook stays alive until its running call returns.
struct HookSlot {
  std::mutex mutex;
  std::shared_ptr<const std::function<void()>> hook;
};

HookSlot& Slot() {
  static HookSlot slot;
  return slot;
}

}  // namespace

void ProcessMessages() {
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    hook = Slot().hook;
  }
  if (hook) (*hook)();
}

void SetProcessMessagesHook(std::function<void()> hook) {
  std::shared_ptr<const std::function<void()>> next;
  if (hook) next = std::make_shared<const std::function<void()>>(std::move(hook));
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    Slot().hook.swap(next);
  }
  // The old hook is released here, outside the lock, in case its captured
  // state does something on destruction that takes the lock again.
}

}  // namespace tarvolin
