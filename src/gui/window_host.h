#pragma once
// WindowHost: the decoding job's host in the window program, and the owner
// of the job while it runs and after it has ended.
//
// The hand-over is a blocking queued call into the main thread: the worker
// queues its function on the shared HandOverQueue, which posts one queued
// call to this object; the main thread's event loop runs it and hands the
// result back, a failure included. Progress goes to the ProgressView, which
// only stores it, so a hand-over per entry costs no repaint.
//
// Shutting down (the window closes, or is destroyed) first closes the
// queue: a hand-over waiting or to come fails at once, the job stops before
// its next entry, and from then on nothing of the job reaches the window.
// Only then does the host wait for the worker, so the two never wait for
// each other.
//
// Ownership: owns the job started last; shares the reader with the window.
// The progress view and the window's callbacks are borrowed and must
// outlive the host. Threads: see JobHost; everything else on the main
// thread.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/decode_job.h"
#include "app/hand_over_queue.h"
#include "app/job_host.h"

namespace tarvolin {
class ChmReader;
}

namespace tarvolin::gui {

class ProgressView;

// What the host needs of the window.
struct HostWindow {
  std::function<void(bool busy)> set_busy;
  std::function<bool()> interactive;
  std::function<void(const JobMessage& message)> show_message;
  std::function<void(const std::string& path)> open_document;
  // Ends the program with the exit status (a command-line job's end).
  std::function<void(int status)> end_program;
};

class WindowHost final : public QObject, public JobHost {
 public:
  WindowHost(ProgressView& progress, HostWindow window);
  ~WindowHost() override;

  // Starts a job; the job sets the busy flag.
  // Throws std::system_error when no thread can be started.
  void Start(std::shared_ptr<ChmReader> reader, const std::string& output_dir, bool create_menu);
  // The job started last, or null; it may still be running.
  const DecodeJob* LastJob() const { return job_.get(); }
  // Stops taking hand-overs and asks the job to stop after its current
  // entry; does not wait (a hand-over may be running further up the stack).
  void StopTakingWork();
  // StopTakingWork, then waits for the job's thread; the job stays, so that
  // LastJob can tell what it did.
  void StopAndWait();
  // StopAndWait, then destroys the job.
  void Shutdown();
  // True while the timer that shows published progress runs: only while a
  // job publishes, and one tick after.
  bool ProgressTimerRunning() const { return published_timer_.isActive(); }

  // JobHost, main thread.
  void SetProgress(int position) override;
  void SetProgressMax(int maximum) override;
  void SetCurrentFile(const std::string& text) override;
  void SetBusy(bool busy) override;
  bool Interactive() const override;
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
  void ShowJobMessage(const JobMessage& message) override;
  void OpenDocument(const std::string& path) override;
  void Terminate() override;
  void SetCursor(CursorKind cursor) override;
  // JobHost, worker thread.
  void Synchronize(const std::function<void()>& fn) override;
  // Keeps the latest position and file; a timer on the main thread shows
  // them, so an entry costs no hand-over.
  void PublishProgress(int position, const std::string& current_file) override;
  bool CancelRequested() const override;
  void JobEnded() override;

 private:
  void RunHandOvers();
  void OnJobEnded(unsigned generation);
  // Main thread: shows what the worker published last, if it is new.
  void ShowPublishedProgress();
  // Main thread: a value handed over replaces whatever was published before
  // it, so a late tick never shows an older state over the job's last one.
  void DropPublishedProgress();

  ProgressView& progress_;
  HostWindow window_;
  HandOverQueue queue_;
  std::atomic<bool> stopping_{false};
  // Counts the jobs started, so that the end of an earlier job is never
  // taken for the end of the current one.
  std::atomic<unsigned> generation_{0};
  bool terminate_requested_ = false;
  bool hourglass_ = false;
  std::unique_ptr<DecodeJob> job_;

  // Progress published by the worker, taken by the main thread's timer.
  struct PublishedProgress {
    int position = 0;
    std::string file;
    bool fresh = false;
    bool ticking = false;  // the timer runs, or has been asked to start
  };
  std::mutex published_mutex_;
  PublishedProgress published_;
  QTimer published_timer_;
};

}  // namespace tarvolin::gui
