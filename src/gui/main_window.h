#pragma once
// MainWindow: the program's one window.
//
// It opens one help file at a time (OpenChmFile), shows its name, title,
// size and number of internal files, and starts decoding jobs through its
// WindowHost. Its layout is built by window_layout, its actions' rules are
// window_actions, its banners banner_strip, its progress progress_view, its
// start-up run of the command line startup_run.
//
// A running job shares the window's reader; opening another help file is
// refused until the job has ended, so the job never loses it. Closing the
// window while a job runs makes the job stop before its next entry; the
// window waits for it only when it is destroyed.
//
// Ownership: owns its reader (shared with a running job), its host and the
// job in it. Threads: main thread only.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/desktop.h"
#include "gui/event_pump.h"
#include "gui/startup_run.h"
#include "gui/window_actions.h"
#include "gui/window_layout.h"
#include "storage/help_file_reader.h"

namespace tarvolin {
class ChmReader;
}  // namespace tarvolin

namespace tarvolin::gui {

class BannerStrip;
class ProgressView;
class WindowHost;
struct HostWindow;

class MainWindow final : public QWidget {
 public:
  // params: the command line after the program's own path, in the system
  // code page; it is run once the window has first been shown.
  MainWindow(std::vector<std::string> params, Desktop desktop);
  ~MainWindow() override;

  // Opens a help file and fills the window (OpenChmFile). False
  // when no file exists at the path (nothing changes then) or when it could
  // not be opened (after the message box).
  bool OpenChmFile(const std::string& file_name);
  // The enabling rules; they also run whenever the window becomes idle.
  void UpdateActions();
  // Opens file once the window has first been shown, instead of the
  // command-line run (tarvolin --open FILE); says on standard error when no
  // file is there.
  void OpenAtStart(std::string file) { startup_.OpenAtStart(std::move(file)); }
  // Begins the command-line run now, before the window is first shown, so
  // that the job decodes while the window is being drawn. It opens the help
  // file and starts the job only when the file opens without a word to say
  // and no menu is asked for; a missing or unreadable file, a run with the
  // menu (built on this thread before anything is decoded), a --open file or
  // no file at all is left to the run that follows the first show, so that
  // the window is there first. Call it once, before show().
  void StartCommandLineEarly();
  // The program's exit status once the event loop has ended with
  // loop_status. When the window was closed during a job (a command-line
  // run's, its help file being opened included, or one started here after
  // the user agreed to stop it), waits for the job to stop after its current
  // file, prints what was written as the console does when it is
  // interrupted, and gives 1.
  int EndStatus(int loop_status);

  // What tests and the screenshots look at.
  const WindowWidgets& Widgets() const { return widgets_; }
  const WindowActions& Actions() const { return actions_; }
  BannerStrip& Banners() { return *banners_; }
  WindowHost& Host() { return *host_; }
  ProgressView& Progress() { return *progress_; }
  bool Busy() const { return busy_; }
  bool Interactive() const { return startup_.Interactive(); }
  bool HasReader() const { return reader_ != nullptr; }
  // The folder the open dialog starts in: that of the last help file.
  const QString& LastFolder() const { return last_folder_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SetUpWindow();
  void ConnectActions();
  void ConnectLinks();
  HostWindow MakeHostWindow();
  StartupWindow MakeStartupWindow();

  void OpenFileExecute();
  void GoExecute();
  void OpenFolderExecute();
  void HelpExecute();
  // OpenChmFile; says why only when say_why is set.
  bool OpenHelpFile(const std::string& file_name, bool say_why,
                    ReadPlan plan = ReadPlan::kAsNeeded);
  void StartJob(const std::string& output_dir, bool create_menu);

  void ShowHelpFile(const std::string& file_name, std::uint64_t size);
  void SetBusy(bool busy);
  void WithdrawStopQuestion();
  void ShowJobMessage(const JobMessage& message);
  // "Can't read CHM format." with the file and why beneath.
  void ShowOpenError(const std::string& file_name, const std::string& why);
  // The menu page could not be opened: why, and where it is.
  void ShowPageNotOpened(const QString& why, const QString& page);
  void EndProgram(int status);
  void OpenAddress(std::string_view address);
  bool TakesDropAt(const QPoint& position) const;

  Desktop desktop_;
  EventPump pump_;
  WindowWidgets widgets_;
  WindowActions actions_;
  std::unique_ptr<BannerStrip> banners_;
  std::unique_ptr<ProgressView> progress_;
  std::shared_ptr<ChmReader> reader_;
  bool busy_ = false;
  bool opening_ = false;
  bool shown_ = false;
  // The window was closed during a job: the command-line run's, its help
  // file being opened included, or one started here after the user agreed
  // to stop it.
  bool closed_during_job_ = false;
  bool closed_ = false;
  // The window asks whether to stop the running job and quit.
  bool asking_to_stop_ = false;
  StartupRun startup_;
  QString last_folder_;
  std::string last_open_error_;  // why the last help file could not be opened
  // Last: destroyed first, so that the job has ended before anything that
  // it might reach goes.
  std::unique_ptr<WindowHost> host_;
};

}  // namespace tarvolin::gui
