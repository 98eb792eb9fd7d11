#include "gui/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/command_line.h"
#include "app/job_messages.h"
#include "app/job_paths.h"
#include "common/blank_text.h"
#include "common/site_links.h"
#include "gui/about_texts.h"
#include "gui/banner_strip.h"
#include "gui/click_label.h"
#include "gui/elided_label.h"
#include "gui/folder_edit.h"
#include "gui/pictures.h"
#include "gui/progress_view.h"
#include "gui/qt_text.h"
#include "gui/text_colours.h"
#include "gui/window_host.h"
#include "platform/number_format.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::gui {

namespace {

// OpenChmFile's step 4: the size of the file, opened for reading only.
std::uint64_t ReadableFileSize(const std::string& file_name) {
  errno = 0;
  std::ifstream file(std::filesystem::path(file_name), std::ios::binary | std::ios::ate);
  if (!file) {
    // The system's reason, which the box shows in the interface's language.
    if (errno != 0) throw std::system_error(errno, std::generic_category(), "cannot open");
    throw std::runtime_error("cannot open " + file_name);
  }
  const std::streamoff size = file.tellg();
  if (size < 0) throw std::runtime_error("cannot size " + file_name);
  return static_cast<std::uint64_t>(size);
}

// The one local file of a drop, or empty.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Platforms without a screen that a person looks at: nobody could close a
// message box there.
bool HeadlessPlatform() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Restores the application's cursor when it goes (OpenChmFile's step 18).
class HourglassCursor {
 public:
  HourglassCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~HourglassCursor() { Restore(); }
  void Restore() {
    if (active_) QGuiApplication::restoreOverrideCursor();
    active_ = false;
  }

 private:
  bool active_ = true;
};

// Beneath "Can't read CHM format.": the file, and why it could not be read.
QString OpenFailure(const std::string& file, const std::string& why) {
  return FromUtf8(texts::kFileLine) + FromSystem(file) + QLatin1Char('\n') +
         FromUtf8(texts::kReasonLine) + FromSystem(why);
}

// Why an opening failed, in the interface's language where the system said.
std::string OpenFailureReason(const std::exception& error) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    if (system->code().category() == std::generic_category()) {
      return ErrorText(system->code().value());
    }
  }
  return error.what();
}

// A line of a command-line run on standard error, its help-file text
// escaped as the console shows it.
void PrintError(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "tarvolin: %s\n", EscapeForTerminal(text).c_str());
  std::fflush(stderr);
}

// A warning, as the console shows it; nothing for an empty one.
void PrintWarning(const std::string& text) {
  if (!text.empty()) PrintError("warning: " + text);
}

// Says why a help file could not be opened or read, naming it once.
void PrintFileError(const std::string& file, const std::string& reason) {
  const bool named = reason.rfind(file + ":", 0) == 0;
  PrintError(named ? reason : file + ": " + reason);
}

// The entries that failed, one a line, as the console names them.
void PrintFailures(const DecodeJob& job) {
  for (const FailedEntry& failure : job.Failures()) {
    std::fprintf(stderr, "%s: %s\n", EscapeForTerminal(failure.name).c_str(),
                 EscapeForTerminal(failure.reason).c_str());
  }
}

}  // namespace

MainWindow::MainWindow(std::vector<std::string> params, Desktop desktop)
    : params_(std::move(params)), desktop_(std::move(desktop)) {
  SetUpWindow();
  widgets_ = BuildWindowLayout(*this, desktop_);
  actions_ = CreateActions(*this);
  banners_ = std::make_unique<BannerStrip>(*widgets_.top.banner, desktop_);
  progress_ =
      std::make_unique<ProgressView>(*widgets_.encode.progress, *widgets_.encode.current_file);
  host_ = std::make_unique<WindowHost>(*progress_, MakeHostWindow());
  ConnectActions();
  ConnectLinks();
  ApplyTextColours(*this);
  UpdateActions();
}

MainWindow::~MainWindow() {
  // The job stops before its next entry and its thread is waited for while
  // every widget still exists; nothing of it reaches the window after this.
  host_->Shutdown();
}

void MainWindow::SetUpWindow() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(FromUtf8(texts::kAppTitle));
  // A single border: not resizable, no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  }
}

void MainWindow::ConnectActions() {
  BindButton(*widgets_.open.open, *actions_.open_file);
  BindButton(*widgets_.encode.go, *actions_.go);
  BindButton(*widgets_.encode.open_folder, *actions_.open_folder);
  connect(actions_.open_file, &QAction::triggered, this, [this] { OpenFileExecute(); });
  connect(actions_.go, &QAction::triggered, this, [this] { GoExecute(); });
  connect(actions_.open_folder, &QAction::triggered, this, [this] { OpenFolderExecute(); });
  connect(actions_.help, &QAction::triggered, this, [this] { HelpExecute(); });
  // The rules run whenever the application becomes idle, the moment at
  // which desktop toolkits run their action update handlers.
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateActions(); });
  }
}

void MainWindow::ConnectLinks() {
  widgets_.top.logo->OnClick([this] { OpenAddress(site::kMakerUrl); });
  widgets_.about.site->OnClick([this] { OpenAddress(site::kForumUrl); });
  widgets_.about.forum->OnClick([this] { OpenAddress(site::kForumUrl); });
}

HostWindow MainWindow::MakeHostWindow() {
  HostWindow window;
  window.set_busy = [this](bool busy) { SetBusy(busy); };
  window.interactive = [this] { return interactive_; };
  window.show_message = [this](const JobMessage& message) { ShowJobMessage(message); };
  window.open_document = [this](const std::string& path) {
    const QString page = QFileInfo(FromSystem(path)).absoluteFilePath();
    QPointer<MainWindow> self(this);
    desktop_.open_document(page, [self, page](const QString& why) {
      // Said once the job's own box has gone; the page can be opened by hand.
      if (self) self->ShowPageNotOpened(why, page);
    });
  };
  window.end_program = [this](int status) { EndProgram(status); };
  return window;
}

void MainWindow::UpdateActions() {
  const Enabling enabling =
      EnablingFor({reader_ != nullptr, busy_, opening_, widgets_.encode.folder->Text()});
  actions_.open_file->setEnabled(enabling.open_file);
  actions_.go->setEnabled(enabling.go);
  actions_.open_folder->setEnabled(enabling.open_folder);
  widgets_.encode.folder->setEnabled(enabling.go);
  widgets_.encode.folder_label->setEnabled(enabling.go);
}

// --- Opening a help file ---

bool MainWindow::OpenChmFile(const std::string& file_name) { return OpenHelpFile(file_name, true); }

bool MainWindow::OpenHelpFile(const std::string& file_name, bool say_why, ReadPlan plan) {
  if (!HelpFileExists(file_name)) return false;
  // A running job keeps its reader (the action is disabled then; a drop or
  // a call from elsewhere ends here).
  if (busy_ || opening_) return false;
  opening_ = true;
  UpdateActions();
  last_folder_ = QFileInfo(FromSystem(file_name)).absolutePath();
  last_open_error_.clear();
  bool opened = true;
  {
    HourglassCursor cursor;
    try {
      const std::uint64_t size = ReadableFileSize(file_name);
      reader_.reset();
      // The reader's walk lets the window repaint and take clicks meanwhile.
      reader_ = std::make_shared<ChmReader>(file_name, plan);
      ShowHelpFile(file_name, size);
    } catch (const std::exception& error) {
      last_open_error_ = error.what();
      reader_.reset();
      opened = false;
      cursor.Restore();
      if (say_why) ShowOpenError(file_name, OpenFailureReason(error));
    }
  }
  opening_ = false;
  UpdateActions();
  return opened;
}

void MainWindow::ShowOpenError(const std::string& file_name, const std::string& why) {
  desktop_.show_message(this, MessageKind::kError, FromUtf8(texts::kOpenErrorCaption),
                        FromSystem(OpenErrorText()), OpenFailure(file_name, why), {});
}

void MainWindow::ShowPageNotOpened(const QString& why, const QString& page) {
  desktop_.show_message(this, MessageKind::kError, FromUtf8(texts::kAppTitle),
                        FromSystem(MenuOpenFailedText(ToSystem(why), ToSystem(page))), {}, {});
}

void MainWindow::ShowHelpFile(const std::string& file_name, std::uint64_t size) {
  const QString name = FromSystem(FileNamePart(file_name));
  widgets_.open.name->SetFullText(name);
  widgets_.open.title->SetFullText(FromSystem(reader_->GetTitle()));
  const QString caption = FromUtf8(texts::kCaptionPrefix) + name;
  // The title is the caption alone: no application display name is set,
  // which the platform would add to it.
  setWindowTitle(caption);
  const std::size_t count = reader_->Files().size();
  widgets_.open.size->SetFullText(FromSystem(FormatNumber(size)));
  widgets_.open.count->SetFullText(FromSystem(FormatNumber(count)));
  progress_->SetPosition(0);
  progress_->SetMaximum(static_cast<int>(count));
  progress_->SetCurrentFile({});
  progress_->Flush();
  widgets_.encode.folder->SetText(FromSystem(FolderPart(file_name)));
  widgets_.pages->setCurrentWidget(widgets_.encode.page);
}

// --- The actions ---

void MainWindow::OpenFileExecute() {
  if (!actions_.open_file->isEnabled()) return;
  const QString chosen = desktop_.choose_help_file(this, last_folder_);
  if (!chosen.isEmpty()) OpenChmFile(ToSystem(chosen));
}

void MainWindow::GoExecute() {
  // The folder text goes to the job as typed, not trimmed.
  StartJob(ToSystem(widgets_.encode.folder->Text()), widgets_.encode.create_menu->isChecked());
}

void MainWindow::OpenFolderExecute() {
  const std::string folder(TrimBlanks(ToSystem(widgets_.encode.folder->Text())));
  if (folder.empty()) return;
  desktop_.open_url(QUrl::fromLocalFile(QFileInfo(FromSystem(folder)).absoluteFilePath()));
}

void MainWindow::HelpExecute() { widgets_.pages->setCurrentWidget(widgets_.about.page); }

void MainWindow::OpenAddress(std::string_view address) {
  desktop_.open_url(QUrl(FromUtf8(address) + FromUtf8(texts::kVisitSuffix)));
}

void MainWindow::StartJob(const std::string& output_dir, bool create_menu) {
  // A job never starts without a reader, nor beside another job.
  if (!reader_ || busy_ || opening_) return;
  try {
    host_->Start(reader_, output_dir, create_menu);
  } catch (const std::system_error& error) {
    JobMessage message;
    message.kind = MessageKind::kError;
    message.caption = ErrorCaption();
    message.text = error.what();
    message.whole = message.text;
    ShowJobMessage(message);
  }
  UpdateActions();
}

// --- Start-up: the command-line run ---

// A help file named at start that is missing or cannot be opened: the
// window stays open, and a console user learns why.
bool MainWindow::OpenNamedAtStart(const std::string& file) {
  if (file.empty()) {
    PrintError("no help file given (try --help)");
    return false;
  }
  if (!HelpFileExists(file)) {
    PrintError(file + ": no such file");
    // The window says so too: a user who started it from a desktop entry
    // or a file manager sees no standard error.
    ShowOpenError(file, SystemText(texts::kNoSuchFile));
    return false;
  }
  if (OpenChmFile(file)) return true;
  if (!last_open_error_.empty()) PrintFileError(file, last_open_error_);
  return false;
}

void MainWindow::StartCommandLineEarly() {
  if (shown_ || !open_at_start_.empty() || params_.empty()) return;
  const CommandLineRun run = ReadCommandLine(params_);
  // A job with the menu builds it on this thread first: begun now, it would
  // keep the window from being drawn, and it would gain nothing.
  if (run.create_menu) return;
  // Nobody can close the window yet, so the opening cannot be interrupted.
  // The job reads every file next: decoding starts with the opening.
  if (!OpenHelpFile(run.help_file, false, ReadPlan::kEverythingInOrder)) return;
  command_line_started_early_ = true;
  widgets_.encode.create_menu->setChecked(run.create_menu);
  command_line_running_ = true;
  StartCommandLineJob(run);
}

void MainWindow::RunCommandLine() {
  if (command_line_started_early_) return;
  if (!open_at_start_.empty()) {
    // A file opened to be looked at: the page with its name, title, size
    // and count.
    if (OpenNamedAtStart(open_at_start_)) widgets_.pages->setCurrentWidget(widgets_.open.page);
    return;
  }
  if (params_.empty()) return;
  const CommandLineRun run = ReadCommandLine(params_);
  widgets_.encode.create_menu->setChecked(run.create_menu);
  // From here the run decodes and then ends the program. Closing the window
  // before that end, even while the help file is being opened (its walk
  // lets the window take events), stops the run and fails it.
  command_line_running_ = HelpFileExists(run.help_file);
  if (!OpenNamedAtStart(run.help_file)) {
    command_line_running_ = false;  // the window stays for interactive use
    return;
  }
  if (closed_) return;
  StartCommandLineJob(run);
}

void MainWindow::StartCommandLineJob(const CommandLineRun& run) {
  PrintWarning(IgnoredParametersWarning(run));
  std::string output_dir = ToSystem(widgets_.encode.folder->Text());
  if (!run.target.empty()) {
    // The target folder, made with its parents; the help file's folder when
    // it cannot be made, which the warning says.
    const TargetFolder target = PrepareTargetFolder(run);
    PrintWarning(target.warning);
    output_dir = target.folder;
    widgets_.encode.folder->SetText(FromSystem(output_dir));
  }
  interactive_ = false;
  StartJob(output_dir, widgets_.encode.create_menu->isChecked());
  // No job could start (its message has been shown): the window stays.
  if (!busy_) command_line_running_ = false;
}

// --- The job's reports ---

void MainWindow::SetBusy(bool busy) {
  busy_ = busy;
  if (!busy) WithdrawStopQuestion();
  UpdateActions();
}

// A job that ends while the window asks whether to stop it leaves the
// question without a subject: it closes as if answered no, before the job's
// end is shown, and the window stays with the job's result. (Left open, it
// would wait beneath the end box for an answer that changes nothing.)
void MainWindow::WithdrawStopQuestion() {
  if (!asking_to_stop_) return;
  auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (question != nullptr && question->parentWidget() == this) question->reject();
}

void MainWindow::ShowJobMessage(const JobMessage& message) {
  WithdrawStopQuestion();
  if (!interactive_) {
    // A command-line run: a console user sees the outcome, too.
    std::FILE* out = message.kind == MessageKind::kError ? stderr : stdout;
    std::fprintf(out, "%s\n", EscapeLinesForTerminal(message.whole).c_str());
    std::fflush(out);
    if (HeadlessPlatform()) return;
  }
  desktop_.show_message(this, message.kind, FromSystem(message.caption), FromSystem(message.text),
                        FromSystem(message.informative), FromSystem(message.details));
}

void MainWindow::EndProgram(int status) {
  command_line_running_ = false;
  // What a console user reads at the end, as the console program prints it.
  if (const DecodeJob* job = host_->LastJob(); job != nullptr) {
    PrintFailures(*job);
    if (job->Outcome() == JobOutcome::kCompleted) {
      std::printf("%s\n", CompletionSummary(job->Written(), job->Failures().size()).c_str());
      std::fflush(stdout);
    } else if (job->Outcome() == JobOutcome::kReadError && reader_) {
      PrintFileError(reader_->FileName(), job->ErrorReason());
    }
  }
  QCoreApplication::exit(status);
}

int MainWindow::EndStatus(int loop_status) {
  if (!closed_during_job_) return loop_status;
  // The job stops before its next entry; what it wrote is whole.
  host_->StopAndWait();
  const DecodeJob* job = host_->LastJob();
  if (job != nullptr) PrintFailures(*job);
  if (reader_) {
    PrintError("interrupted: " + std::to_string(job != nullptr ? job->Written() : 0) + " of " +
               std::to_string(reader_->Files().size()) + " files written");
  }
  return 1;
}

// --- Window events ---

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The program gives every window its icon; a window made without one
  // draws its own, once it is needed.
  if (QGuiApplication::windowIcon().isNull()) setWindowIcon(AppIcon());
  DrawWindowPictures(widgets_);
  banners_->NextBanner();
  widgets_.pages->setCurrentWidget(widgets_.open.page);
  widgets_.open.open->setFocus();
  if (command_line_started_early_) {
    // The help file is open: the decode page, as a run that begins now
    // leaves it.
    widgets_.pages->setCurrentWidget(widgets_.encode.page);
    return;
  }
  // After the window has been shown and painted.
  QMetaObject::invokeMethod(
      this, [this] { RunCommandLine(); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A job that the user started here is not thrown away unasked. A
  // command-line run is stopped without a question: its end is the
  // program's end anyway, and its status says that it was cut short.
  if (busy_ && interactive_ && !closed_) {
    asking_to_stop_ = true;
    const bool stop = desktop_.confirm(this, FromUtf8(texts::kStopAndQuit));
    asking_to_stop_ = false;
    if (!stop) {
      event->ignore();
      return;
    }
    // The job may have ended while the question was open.
    if (busy_) closed_during_job_ = true;
  }
  // A job stops before its next entry; a hand-over that is running (a
  // message box, the menu) finishes, and none runs after it.
  closed_ = true;
  if (command_line_running_) closed_during_job_ = true;
  host_->StopTakingWork();
  event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A light or dark theme chosen while the window is open.
  if (event->type() == QEvent::PaletteChange) ApplyTextColours(*this);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter presses the page's default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QPushButton* button = nullptr;
    if (widgets_.pages->currentWidget() == widgets_.open.page) button = widgets_.open.open;
    if (widgets_.pages->currentWidget() == widgets_.encode.page) button = widgets_.encode.go;
    if (button != nullptr && button->isEnabled()) {
      button->click();
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

bool MainWindow::TakesDropAt(const QPoint& position) const {
  if (!actions_.open_file->isEnabled()) return false;
  // The output-folder box is closed to drops.
  const FolderEdit* folder = widgets_.encode.folder;
  if (folder->isVisible()) {
    const QRect box(folder->mapTo(this, QPoint(0, 0)), folder->size());
    if (box.contains(position)) return false;
  }
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty() && TakesDropAt(event->position().toPoint())) {
    event->acceptProposedAction();
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty() && TakesDropAt(event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty() || !TakesDropAt(event->position().toPoint())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Opened once the drop has been answered, as the open action would.
  const std::string file_name = ToSystem(file);
  QMetaObject::invokeMethod(
      this, [this, file_name] { OpenChmFile(file_name); }, Qt::QueuedConnection);
}

}  // namespace tarvolin::gui
