#include "gui/view_run.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/cache_settings.h"
#include "app/command_line.h"
#include "app/job_messages.h"
#include "gui/about_texts.h"
#include "gui/elided_label.h"
#include "gui/pictures.h"
#include "gui/progress_view.h"
#include "gui/qt_text.h"
#include "gui/window_host.h"
#include "storage/chm_reader.h"

namespace tarvolin::gui {

namespace {

constexpr std::string_view kPreparing = "正在准备阅读：";
constexpr std::string_view kCopyNotes = "阅读副本的缓存：";

// The small progress window; closing it stops the decode.
class DecodeWindow final : public QWidget {
 public:
  explicit DecodeWindow(std::function<void()> closed) : closed_(std::move(closed)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (closed_) closed_();
  }

 private:
  std::function<void()> closed_;
};

// Beneath "Can't read CHM format.": the file, and why it could not be read.
QString OpenFailure(const std::string& file, const std::string& why) {
  return FromUtf8(texts::kFileLine) + FromSystem(file) + QLatin1Char('\n') +
         FromUtf8(texts::kReasonLine) + FromSystem(why);
}

}  // namespace

ViewRun::ViewRun(std::string help_file, Desktop desktop, std::chrono::milliseconds show_after)
    : help_file_(std::move(help_file)), desktop_(std::move(desktop)) {
  show_timer_.setSingleShot(true);
  show_timer_.setInterval(show_after);
  connect(&show_timer_, &QTimer::timeout, this, [this] {
    if (window_ && !ended_) window_->show();
  });
}

ViewRun::~ViewRun() {
  // The job stops before the window and the reader go.
  if (host_) host_->Shutdown();
}

void ViewRun::Start() {
  if (!Prepare()) return;
  if (copy_->Ready()) {
    OpenPage(0);
    return;
  }
  try {
    reader_ = std::make_shared<ChmReader>(help_file_, ReadPlan::kEverythingInOrder);
  } catch (const std::exception& error) {
    ShowError(FromSystem(OpenErrorText()), OpenFailure(help_file_, error.what()));
    End(2);
    return;
  }
  StartDecoding();
}

bool ViewRun::Prepare() {
  if (const std::string missing = HelpFileMissingReason(help_file_); !missing.empty()) {
    // As the main window names a help file that is not there.
    const std::string why =
        std::filesystem::exists(help_file_) ? missing : SystemText(texts::kNoSuchFile);
    ShowError(FromSystem(OpenErrorText()), OpenFailure(help_file_, why));
    End(2);
    return false;
  }
  try {
    copy_.emplace(help_file_, ReadCacheSettings());
  } catch (const std::exception& error) {
    ShowError(FromSystem(OpenErrorText()), OpenFailure(help_file_, error.what()));
    End(2);
    return false;
  }
  if (!copy_->Notes().empty()) {
    QString notes;
    for (const std::string& note : copy_->Notes()) notes += FromSystem(note) + QLatin1Char('\n');
    desktop_.show_message(nullptr, MessageKind::kInformation, FromUtf8(texts::kAppTitle),
                          FromUtf8(kCopyNotes), notes.trimmed(), {});
  }
  return true;
}

void ViewRun::StartDecoding() {
  window_ = std::make_unique<DecodeWindow>([this] {
    // Closed by the user: the job stops after its current file.
    if (host_) host_->StopTakingWork();
    End(1);
  });
  window_->setWindowTitle(FromUtf8(texts::kAppTitle));
  window_->setWindowIcon(AppIcon());
  auto* layout = new QVBoxLayout(window_.get());
  auto* what =
      new QLabel(FromUtf8(kPreparing) +
                     FromSystem(reader_->GetTitle().empty() ? help_file_ : reader_->GetTitle()),
                 window_.get());
  bar_ = new QProgressBar(window_.get());
  current_file_ = new ElidedLabel(window_.get());
  layout->addWidget(what);
  layout->addWidget(bar_);
  layout->addWidget(current_file_);
  window_->resize(420, window_->sizeHint().height());

  progress_ = std::make_unique<ProgressView>(*bar_, *current_file_);
  HostWindow host_window;
  host_window.set_busy = [](bool) {};
  host_window.interactive = [] { return false; };
  host_window.show_message = [this](const JobMessage& message) {
    desktop_.show_message(window_.get(), message.kind, FromSystem(message.caption),
                          FromSystem(message.text), FromSystem(message.informative),
                          FromSystem(message.details));
  };
  host_window.open_document = [](const std::string&) {};
  host_window.end_program = [this](int status) { JobEnded(status); };
  host_ = std::make_unique<WindowHost>(*progress_, std::move(host_window));
  host_->SetProgressMax(static_cast<int>(reader_->Files().size()));
  host_->Start(reader_, copy_->BuildFolder(), true);
  show_timer_.start();
}

void ViewRun::JobEnded(int status) {
  if (ended_) return;
  const DecodeJob* job = host_->LastJob();
  // A job that failed has said why in its box; it leaves no copy. One whose
  // entries failed in part leaves a copy with what could be read.
  if (job == nullptr || job->Outcome() != JobOutcome::kCompleted) {
    End(status == 0 ? 1 : status);
    return;
  }
  try {
    copy_->Finish(*reader_);
  } catch (const std::exception& error) {
    ShowError(FromSystem(ErrorCaption()), FromSystem(error.what()));
    End(1);
    return;
  }
  OpenPage(status);
}

void ViewRun::OpenPage(int status) {
  if (window_) window_->hide();
  show_timer_.stop();
  const std::string page = copy_->Page();
  desktop_.open_document(FromSystem(page), [this, page](const QString& why) {
    if (ended_) return;
    ShowError(FromSystem(MenuOpenFailedText(ToSystem(why), page)), {});
    End(1);
  });
  // The opener says within a moment when it cannot open the page; a browser
  // that it started directly may run long after.
  QTimer::singleShot(kOpenerGrace, this, [this, status] { End(status); });
}

void ViewRun::ShowError(const QString& text, const QString& informative) {
  desktop_.show_message(window_ && window_->isVisible() ? window_.get() : nullptr,
                        MessageKind::kError, FromUtf8(texts::kOpenErrorCaption), text, informative,
                        {});
}

void ViewRun::End(int status) {
  if (ended_) return;
  ended_ = true;
  status_ = status;
  show_timer_.stop();
  if (window_) window_->hide();
  // Queued: a call from inside Start runs before the event loop does.
  QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
}

}  // namespace tarvolin::gui
