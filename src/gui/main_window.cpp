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
#include "storage/chm_reader.h"

namespace tarvolin::gui {

namespace {

// The size of the file, opened for reading only: a file that cannot be read
// fails here with the system's reason, before the reader tries it.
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

// The busy cursor while a help file opens; restores the application's cursor
// when it goes, whichever way the opening ends.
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

}  // namespace

MainWindow::MainWindow(std::vector<std::string> params, Desktop desktop)
    : desktop_(std::move(desktop)), startup_(std::move(params), MakeStartupWindow()) {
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
  window.interactive = [this] { return startup_.Interactive(); };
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

StartupWindow MainWindow::MakeStartupWindow() {
  StartupWindow window;
  window.open_help_file = [this](const std::string& file, bool say_why, ReadPlan plan) {
    return OpenHelpFile(file, say_why, plan);
  };
  window.last_open_error = [this] { return last_open_error_; };
  window.show_open_error = [this](const std::string& file, const std::string& why) {
    ShowOpenError(file, why);
  };
  window.show_page = [this](StartupPage page) {
    widgets_.pages->setCurrentWidget(page == StartupPage::kOpen ? widgets_.open.page
                                                                : widgets_.encode.page);
  };
  window.create_menu = [this] { return widgets_.encode.create_menu->isChecked(); };
  window.set_create_menu = [this](bool create_menu) {
    widgets_.encode.create_menu->setChecked(create_menu);
  };
  window.output_folder = [this] { return ToSystem(widgets_.encode.folder->Text()); };
  window.set_output_folder = [this](const std::string& folder) {
    widgets_.encode.folder->SetText(FromSystem(folder));
  };
  window.start_job = [this](const std::string& output_dir, bool create_menu) {
    StartJob(output_dir, create_menu);
  };
  window.busy = [this] { return busy_; };
  window.closed = [this] { return closed_; };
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

void MainWindow::StartCommandLineEarly() {
  if (!shown_) startup_.StartEarly();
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
  if (!startup_.Interactive()) {
    // A command-line run: a console user sees the outcome, too.
    startup_.PrintMessage(message);
    if (HeadlessPlatform()) return;
  }
  desktop_.show_message(this, message.kind, FromSystem(message.caption), FromSystem(message.text),
                        FromSystem(message.informative), FromSystem(message.details));
}

void MainWindow::EndProgram(int status) {
  startup_.PrintEnd(host_->LastJob(), reader_.get());
  QCoreApplication::exit(status);
}

int MainWindow::EndStatus(int loop_status) {
  if (!closed_during_job_) return loop_status;
  // The job stops before its next entry; what it wrote is whole.
  host_->StopAndWait();
  startup_.PrintInterrupted(host_->LastJob(), reader_.get());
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
  if (startup_.Begun()) {
    // Begun early: the help file is open, so the decode page, as a run that
    // begins now leaves it.
    widgets_.pages->setCurrentWidget(widgets_.encode.page);
    return;
  }
  // After the window has been shown and painted.
  QMetaObject::invokeMethod(
      this, [this] { startup_.Run(); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A job that the user started here is not thrown away unasked. A
  // command-line run is stopped without a question: its end is the
  // program's end anyway, and its status says that it was cut short.
  if (busy_ && startup_.Interactive() && !closed_) {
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
  if (startup_.Running()) closed_during_job_ = true;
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
