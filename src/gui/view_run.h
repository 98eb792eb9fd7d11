#pragma once
// ViewRun: "tarvolin --view FILE", the window program's reading of a help
// file. It finds or makes the help file's reading copy (app/reading_copy.h)
// and opens it in the default browser. While a copy is made, a small window
// shows the progress, but only once the decode has taken longer than
// kShowAfter, so that a small help file opens without a window flashing up.
// Failures are told in boxes, as the main window tells them.
//
// Ownership: owns the reading copy, the reader, the job's host and the small
// window. Threads: main thread only; the job runs on its own threads behind
// the host.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/reading_copy.h"
#include "gui/desktop.h"

class QProgressBar;
class QWidget;

namespace tarvolin {
class ChmReader;
}

namespace tarvolin::gui {

class ElidedLabel;
class ProgressView;
class WindowHost;

class ViewRun final : public QObject {
 public:
  static constexpr std::chrono::milliseconds kShowAfter{500};
  // How long the program waits, once the page is handed to the browser, for
  // the opener to say it failed.
  static constexpr std::chrono::milliseconds kOpenerGrace{2000};

  // show_after: how long a decode runs before its window shows (tests use
  // a shorter moment than a machine's speed could outrun).
  ViewRun(std::string help_file, Desktop desktop,
          std::chrono::milliseconds show_after = kShowAfter);
  ~ViewRun() override;

  // Starts the run; the event loop must run afterwards. It ends the loop
  // (QCoreApplication::exit) with the exit status: 0 the copy was opened,
  // 1 some entries could not be decoded, the job failed or the window was
  // closed, 2 the help file or the cache cannot be used.
  void Start();
  // The progress window, or null before a decode starts.
  QWidget* ProgressWindow() const { return window_.get(); }
  // The exit status once the run has ended.
  std::optional<int> Status() const { return status_; }

 private:
  bool Prepare();
  void StartDecoding();
  void JobEnded(int status);
  void OpenPage(int status);
  void ShowError(const QString& text, const QString& informative);
  void End(int status);

  std::string help_file_;
  Desktop desktop_;
  std::optional<ReadingCopy> copy_;
  std::shared_ptr<ChmReader> reader_;
  std::unique_ptr<QWidget> window_;
  ElidedLabel* current_file_ = nullptr;  // in window_
  QProgressBar* bar_ = nullptr;          // in window_
  std::unique_ptr<ProgressView> progress_;
  std::unique_ptr<WindowHost> host_;
  QTimer show_timer_;
  bool ended_ = false;
  std::optional<int> status_;
};

}  // namespace tarvolin::gui
