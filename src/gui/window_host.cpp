#include "gui/window_host.h"

#include <QCursor>
#include <QGuiApplication>
#include <utility>

#include "gui/progress_view.h"
#include "storage/chm_reader.h"

namespace tarvolin::gui {

WindowHost::WindowHost(ProgressView& progress, HostWindow window)
    : progress_(progress),
      window_(std::move(window)),
      // Runs on the worker: one queued call wakes the main thread, which
      // then runs whatever is waiting.
      queue_([this] {
        QMetaObject::invokeMethod(
            this, [this] { RunHandOvers(); }, Qt::QueuedConnection);
      }) {
  // About the pace at which the progress view repaints. It runs only while
  // a job publishes progress, so that an idle window never wakes for it.
  published_timer_.setInterval(40);
  connect(&published_timer_, &QTimer::timeout, this, [this] { ShowPublishedProgress(); });
}

WindowHost::~WindowHost() { Shutdown(); }

void WindowHost::Start(std::shared_ptr<ChmReader> reader, const std::string& output_dir,
                       bool create_menu) {
  if (stopping_) return;
  // The last job has ended (no job starts while busy); its thread is done.
  job_.reset();
  ++generation_;
  terminate_requested_ = false;
  job_ = std::make_unique<DecodeJob>(std::move(reader), output_dir, create_menu, *this);
}

void WindowHost::StopTakingWork() {
  stopping_ = true;
  queue_.Close();
}

void WindowHost::StopAndWait() {
  StopTakingWork();
  if (job_) job_->WaitFor();
}

void WindowHost::Shutdown() {
  StopAndWait();
  // The job's destructor waits for its thread and clears busy; the window's
  // callbacks are still alive here, but nothing reaches them any more.
  job_.reset();
  published_timer_.stop();
  SetCursor(CursorKind::kDefault);
}

void WindowHost::RunHandOvers() { queue_.RunWaiting(); }

void WindowHost::SetProgress(int position) {
  DropPublishedProgress();
  progress_.SetPosition(position);
}

void WindowHost::SetProgressMax(int maximum) { progress_.SetMaximum(maximum); }

void WindowHost::SetCurrentFile(const std::string& text) {
  DropPublishedProgress();
  progress_.SetCurrentFile(text);
}

void WindowHost::PublishProgress(int position, const std::string& current_file) {
  bool start_timer = false;
  {
    std::lock_guard lock(published_mutex_);
    published_.position = position;
    published_.file = current_file;
    published_.fresh = true;
    start_timer = !published_.ticking;
    published_.ticking = true;
  }
  // Once per run of progress: the timer belongs to the main thread.
  if (start_timer) {
    QMetaObject::invokeMethod(
        this, [this] { published_timer_.start(); }, Qt::QueuedConnection);
  }
}

void WindowHost::ShowPublishedProgress() {
  PublishedProgress latest;
  {
    std::lock_guard lock(published_mutex_);
    if (!published_.fresh || stopping_) {
      // Nothing new for a whole tick: the timer rests until the next value.
      published_.ticking = false;
      published_timer_.stop();
      return;
    }
    latest = published_;
    published_.fresh = false;
  }
  progress_.SetPosition(latest.position);
  progress_.SetCurrentFile(latest.file);
}

void WindowHost::DropPublishedProgress() {
  std::lock_guard lock(published_mutex_);
  published_.fresh = false;
}

void WindowHost::SetBusy(bool busy) {
  if (stopping_) return;
  // The job's end shows its final state at once, not on the next tick.
  if (!busy) progress_.Flush();
  window_.set_busy(busy);
}

bool WindowHost::Interactive() const { return window_.interactive(); }

void WindowHost::ShowMessage(MessageKind kind, const std::string& caption,
                             const std::string& text) {
  JobMessage message;
  message.kind = kind;
  message.caption = caption;
  message.text = text;
  message.whole = text;
  ShowJobMessage(message);
}

void WindowHost::ShowJobMessage(const JobMessage& message) {
  if (stopping_) return;
  progress_.Flush();
  window_.show_message(message);
}

void WindowHost::OpenDocument(const std::string& path) {
  if (!stopping_) window_.open_document(path);
}

// The program ends once the job's thread has ended (OnJobEnded), so that
// the exit status can count the whole job.
void WindowHost::Terminate() { terminate_requested_ = true; }

void WindowHost::SetCursor(CursorKind cursor) {
  const bool hourglass = cursor == CursorKind::kHourglass && !stopping_;
  if (hourglass == hourglass_) return;
  hourglass_ = hourglass;
  if (hourglass) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void WindowHost::Synchronize(const std::function<void()>& fn) { queue_.Synchronize(fn); }

bool WindowHost::CancelRequested() const { return stopping_; }

void WindowHost::JobEnded() {
  // The worker's last call; the main thread collects the job's end. A host
  // that is being destroyed has closed its queue and waits for this thread
  // before it goes, so the queued call always finds it alive; Qt drops the
  // call if the host is gone by the time the event loop would run it.
  const unsigned generation = generation_;
  QMetaObject::invokeMethod(
      this, [this, generation] { OnJobEnded(generation); }, Qt::QueuedConnection);
}

void WindowHost::OnJobEnded(unsigned generation) {
  if (stopping_ || !job_ || generation != generation_) return;
  job_->WaitFor();
  if (terminate_requested_) window_.end_program(job_->ExitStatus());
}

}  // namespace tarvolin::gui
