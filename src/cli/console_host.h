#pragma once
// ConsoleHost: the decoding job's host on the console.
//
// The console's "main thread" is the thread that calls Run: it executes the
// functions that the job's worker hands over, one at a time, until the job
// has ended, exactly as a window's message loop would. Progress goes to the
// progress printer, messages to standard output (information) or standard
// error (errors), both with the control characters of their text escaped;
// progress is handed over a few times a second, not for every file, as a
// hand-over costs more than writing a small file. A console run is never
// interactive. Ctrl-C, SIGTERM and SIGHUP, once the interrupt handler is
// installed, ask the job to stop.
//
// Ownership: the printer is borrowed and must outlive the host.
// Threads: see JobHost; Run on the thread that created the job.

#include <chrono>
#include <string>

#include "app/hand_over_queue.h"
#include "app/job_host.h"
#include "cli/progress_printer.h"

namespace tarvolin::cli {

class ConsoleHost final : public JobHost {
 public:
  explicit ConsoleHost(ProgressPrinter& progress);

  // Runs handed-over functions until the job has ended.
  void Run();
  bool TerminateRequested() const { return terminate_requested_; }

  void SetProgress(int position) override;
  void SetProgressMax(int maximum) override;
  void SetCurrentFile(const std::string& text) override;
  void SetBusy(bool busy) override;
  bool Interactive() const override;
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
  void OpenDocument(const std::string& path) override;
  void Terminate() override;
  void SetCursor(CursorKind cursor) override;
  void Synchronize(const std::function<void()>& fn) override;
  void PublishProgress(int position, const std::string& current_file) override;
  bool CancelRequested() const override;
  void JobEnded() override;

 private:
  ProgressPrinter& progress_;
  HandOverQueue queue_;
  bool terminate_requested_ = false;
  // Worker thread only: when progress was last handed over.
  std::chrono::steady_clock::time_point last_published_{};
};

}  // namespace tarvolin::cli
