// The window's job host: the queued hand-over into the main thread, the
// failure it carries back, and its end when the window goes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/hand_over_queue.h"
#include "gui/elided_label.h"
#include "gui/progress_view.h"
#include "gui/window_host.h"
#include "gui_test_util.h"

namespace tarvolin::test {
namespace {

struct HostFixture {
  QProgressBar bar;
  gui::ElidedLabel label{nullptr};
  gui::ProgressView progress{bar, label};
  std::vector<bool> busy;
  gui::WindowHost host{progress, [this] {
                         gui::HostWindow window;
                         window.set_busy = [this](bool b) { busy.push_back(b); };
                         window.interactive = [] { return true; };
                         window.show_message = [](const JobMessage&) {};
                         window.open_document = [](const std::string&) {};
                         window.end_program = [](int) {};
                         return window;
                       }()};
};

TEST(WindowHostTest, RunsHandedOverWorkOnTheMainThreadAndCarriesFailuresBack) {
  HostFixture f;
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<bool> ran_on_main{false};
  std::atomic<bool> failure_came_back{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    f.host.Synchronize([&] { ran_on_main = std::this_thread::get_id() == main_thread; });
    try {
      f.host.Synchronize([] { throw std::runtime_error("from the main thread"); });
    } catch (const std::runtime_error& e) {
      failure_came_back = std::string(e.what()) == "from the main thread";
    }
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(ran_on_main);
  EXPECT_TRUE(failure_came_back);
}

TEST(WindowHostTest, AfterStoppingAHandOverFailsAtOnceAndTheJobIsCancelled) {
  HostFixture f;
  std::atomic<bool> waiting{false};
  std::atomic<bool> closed{false};
  // A worker waits at a hand-over that the main thread never runs.
  std::thread worker([&] {
    waiting = true;
    try {
      f.host.Synchronize([] {});
    } catch (const HandOverClosed&) {
      closed = true;
    }
  });
  while (!waiting) std::this_thread::yield();
  f.host.StopTakingWork();
  worker.join();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(f.host.CancelRequested());
  EXPECT_THROW(f.host.Synchronize([] {}), HandOverClosed);
}

TEST(WindowHostTest, TheProgressViewShowsTheLatestValuesOnItsTick) {
  QProgressBar bar;
  gui::ElidedLabel label(nullptr);
  gui::ProgressView view(bar, label);
  view.SetMaximum(100);
  for (int i = 0; i < 50; ++i) {
    view.SetPosition(i);
    view.SetCurrentFile("\\file" + std::to_string(i) + ".htm");
  }
  // Nothing is repainted per call...
  EXPECT_EQ(bar.value(), -1);
  // ...the latest shows on the next tick.
  EXPECT_TRUE(WaitUntil([&] { return bar.value() == 49; }, 5000));
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_EQ(label.text(), QStringLiteral("\\file49.htm"));
}

TEST(WindowHostTest, PublishedProgressShowsOnTheTimerAndNeverOverTheJobsLastState) {
  HostFixture f;
  f.host.SetProgressMax(100);
  // The worker publishes without waiting for the main thread.
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) f.host.PublishProgress(i, "\\file" + std::to_string(i) + ".htm");
  });
  worker.join();
  EXPECT_TRUE(WaitUntil([&] { return f.bar.value() == 39; }, 5000));
  EXPECT_EQ(f.label.text(), QStringLiteral("\\file39.htm"));

  // A value published just before the job's last hand-over must not come
  // back on a later tick over the cleared state.
  std::thread last([&] {
    f.host.PublishProgress(40, "\\late.htm");
    f.host.Synchronize([&] {
      f.host.SetProgress(0);
      f.host.SetCurrentFile({});
    });
  });
  EXPECT_TRUE(WaitUntil([&] { return f.bar.value() == 0 && f.label.text().isEmpty(); }, 5000));
  last.join();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(f.bar.value(), 0);
  EXPECT_TRUE(f.label.text().isEmpty());
}

TEST(WindowHostTest, TheProgressTimerRunsOnlyWhileProgressComes) {
  HostFixture f;
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.host.ProgressTimerRunning());  // an idle window never wakes for it
  std::thread worker([&] { f.host.PublishProgress(3, "\\a.htm"); });
  worker.join();
  EXPECT_TRUE(WaitUntil([&] { return f.host.ProgressTimerRunning(); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return f.bar.value() == 3; }, 5000));
  // A tick with nothing new, and it rests again.
  EXPECT_TRUE(WaitUntil([&] { return !f.host.ProgressTimerRunning(); }, 5000));
}

}  // namespace
}  // namespace tarvolin::test
