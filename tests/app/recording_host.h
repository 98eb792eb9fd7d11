#pragma once
// A job host for tests: it records every call as a line of text and runs
// handed-over functions on the test's own thread, while the job works on its
// worker thread, as a window's message loop would.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/hand_over_queue.h"
#include "app/job_host.h"

namespace tarvolin::test {

class RecordingHost final : public JobHost {
 public:
  explicit RecordingHost(bool interactive) : interactive_(interactive) {}

  // Runs handed-over functions until the job has ended.
  void Run() { queue_.Run(); }
  // Takes no more work, as a closing window does.
  void Shutdown() { queue_.Close(); }

  // Calls in order, e.g. "busy 1", "progress 3", "file \a.htm",
  // "message Error|Error|Can't read data from file!".
  std::vector<std::string> calls;
  // Called with every cursor change (the menu step sets the hourglass).
  std::function<void(CursorKind)> on_cursor;
  // Called with every current-file text; may throw to fail the hand-over.
  std::function<void(const std::string&)> on_current_file;
  // Called on the worker's thread each time a hand-over has been queued,
  // before the test's thread runs it.
  std::function<void()> on_queued;
  // CancelRequested turns true once this many entries have been shown.
  int cancel_after = -1;

  void SetProgress(int position) override { Record("progress " + std::to_string(position)); }
  void SetProgressMax(int maximum) override { Record("max " + std::to_string(maximum)); }
  void SetCurrentFile(const std::string& text) override {
    Record("file " + text);
    if (!text.empty()) ++shown_;
    if (on_current_file) on_current_file(text);
  }
  void SetBusy(bool busy) override { Record(busy ? "busy 1" : "busy 0"); }
  bool Interactive() const override { return interactive_; }
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    Record(std::string("message ") + (kind == MessageKind::kError ? "Error" : "Information") + "|" +
           caption + "|" + text);
  }
  void OpenDocument(const std::string& path) override { Record("open " + path); }
  void Terminate() override { Record("terminate"); }
  void SetCursor(CursorKind cursor) override {
    Record(cursor == CursorKind::kHourglass ? "cursor hourglass" : "cursor default");
    if (on_cursor) on_cursor(cursor);
  }
  void Synchronize(const std::function<void()>& fn) override {
    EXPECT_NE(std::this_thread::get_id(), main_thread_) << "hand-over from the main thread";
    queue_.Synchronize(fn);
  }
  bool CancelRequested() const override { return cancel_after >= 0 && shown_ >= cancel_after; }
  void JobEnded() override { queue_.Close(); }

 private:
  void Record(std::string call) {
    // Everything but the hand-over belongs on the main thread.
    EXPECT_EQ(std::this_thread::get_id(), main_thread_) << call;
    calls.push_back(std::move(call));
  }

  bool interactive_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::atomic<int> shown_{0};
  HandOverQueue queue_{[this] {
    if (on_queued) on_queued();
  }};
};

}  // namespace tarvolin::test
