/*
 * Installs a throttled hook that runs Qt's pending events during long core work; a shared clock
 * spaces the passes out, and the destructor removes the hook.
 */
#include "gui/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "common/message_pump.h"

namespace tarvolin::gui {

namespace {
constexpr qint64 kPumpIntervalMs = 20;
}  // namespace

EventPump::EventPump() {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  SetProcessMessagesHook([clock] {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or on another thread, the hook returns without touching the
    // clock.
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    if (clock->elapsed() < kPumpIntervalMs) return;
    clock->restart();
    QCoreApplication::processEvents();
  });
}

EventPump::~EventPump() { SetProcessMessagesHook({}); }

}  // namespace tarvolin::gui
