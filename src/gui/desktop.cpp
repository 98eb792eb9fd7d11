/*
 * Builds the real Desktop table from free functions: addresses open through QDesktopServices,
 * documents through the platform's watched shell open, and messages and questions through
 * QMessageBox. The help file and folder come from file dialogs. FolderDialog lets a typed folder
 * that does not exist through and reports it from Chosen. ConfigureOpenDialog attaches a
 * DetailColumnsFitter, which refits the detail columns each time the dialog is shown and again
 * after each folder load.
 */
#include "gui/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <string>

#include "gui/about_texts.h"
#include "gui/qt_text.h"
#include "platform/shell_open.h"

namespace tarvolin::gui {

namespace {

void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& caption, const QString& text,
                    const QString& informative, const QString& details) {
  const QMessageBox::Icon icon =
      kind == MessageKind::kError ? QMessageBox::Critical : QMessageBox::Information;
  // Only an OK button, so exec returns once the user has read the box.
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setInformativeText(informative);
  box.setDetailedText(details);
  // Names and folders in the box can be selected and copied.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

// Starts the system's opener and, once it has ended, says why it failed.
void OpenDocument(const QString& path, std::function<void(const QString& why)> failed) {
  // Shared, so the state of the opening outlives this call and stays alive inside the notifier's
  // handler until the opener ends.
  auto opening = std::make_shared<ShellOpening>(ShellOpenWatched(ToSystem(path)));
  // A negative end descriptor means the opener never started: failed runs at once, before this
  // function returns.
  if (opening->ended < 0) {
    failed(FromSystem(opening->failure));
    return;
  }
  // Parented to qApp so that it lives past this call. It fires when the descriptor becomes
  // readable, which marks the end of the opener.
  auto* notifier = new QSocketNotifier(opening->ended, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, opening, failed = std::move(failed)] {
                     // Disabled first so that it cannot fire again before deleteLater removes it.
                     notifier->setEnabled(false);
                     notifier->deleteLater();
                     const std::string why = FinishShellOpen(*opening);
                     // An empty reason from FinishShellOpen means the document opened, and failed
                     // is not called.
                     if (!why.empty()) failed(FromSystem(why));
                   });
}

QString ChooseHelpFile(QWidget* parent, const QString& start) {
  QFileDialog dialog(parent);
  ConfigureOpenDialog(dialog);
  if (!start.isEmpty()) dialog.setDirectory(start);
  // Cancelling, or accepting with nothing selected, gives an empty string, which callers read as
  // no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString ChooseFolder(QWidget* parent, const QString& start) {
  FolderDialog dialog(parent, start);
  // Chosen may name a folder that does not exist yet; the caller decides whether to make it.
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QString();
}

bool Confirm(QWidget* parent, const QString& question) {
  return QMessageBox::question(parent, FromUtf8(texts::kAppTitle), question,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Widens the detail columns of Qt's own file dialog (size, type, date) to
// their contents, and the dialog so that they fit beside a readable name
// column. Qt gives them fixed widths measured on English samples, which cut
// longer texts ("10.5 KiB", "CHM document") in some languages.
class DetailColumnsFitter final : public QObject {
 public:
  explicit DetailColumnsFitter(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      // The dialog can be shown more than once; connected_ keeps directoryLoaded from being
      // connected a second time.
      if (auto* model = dialog_.findChild<QFileSystemModel*>(); model != nullptr && !connected_) {
        connected_ = true;
        // After the view has taken the loaded rows.
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
          // Queued rather than called directly, so Fit runs on a later pass of the event loop.
          QMetaObject::invokeMethod(
              this, [this] { Fit(); }, Qt::QueuedConnection);
        });
      }
      Fit();
    }
    return QObject::eventFilter(watched, event);
  }

  void Fit() {
    auto* view = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;  // the platform's own dialog
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    // Room for the padding and the sort arrow that a section draws.
    const int padding = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      // Column 0, the name, is never resized. It only adds the width of kNameChars 'n' characters
      // to the total.
      if (column > 0) {
        const int wanted =
            std::max(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column),
                     header->sectionSizeHint(column)) +
            padding;
        if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
      }
      total += column == 0 ? metrics.horizontalAdvance(QString(kNameChars, QLatin1Char('n')))
                           : header->sectionSize(column);
    }
    // The dialog's width minus the viewport's width is the space around the view. Example: dialog
    // 600, viewport 500, columns 580 gives needed = 600 − 500 + 580 = 680.
    const int needed = dialog_.width() - view->viewport()->width() + total;
    int width = std::max(dialog_.width(), needed);
    if (const QScreen* screen = dialog_.screen()) {
      // Capped at the screen's available width, so the dialog is never widened past the screen.
      width = std::min(width, screen->availableGeometry().width());
    }
    // Only ever widens the dialog; a dialog already wide enough keeps its size.
    if (width > dialog_.width()) dialog_.resize(width, dialog_.height());
  }

 private:
  // A name column that shows this many characters of a name at least.
  static constexpr int kNameChars = 28;
  QFileDialog& dialog_;
  bool connected_ = false;
};

}  // namespace

Desktop Desktop::System() {
  Desktop desktop;
  // The result of openUrl is dropped; a failure is never reported.
  desktop.open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  desktop.open_document = &OpenDocument;
  desktop.show_message = &ShowMessageBox;
  desktop.choose_help_file = &ChooseHelpFile;
  desktop.choose_folder = &ChooseFolder;
  desktop.confirm = &Confirm;
  return desktop;
}

FolderDialog::FolderDialog(QWidget* parent, const QString& start)
    : QFileDialog(parent, FromUtf8(texts::kChooseFolder), start) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::ShowDirsOnly, true);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
}

QString FolderDialog::Chosen() const {
  // A missing folder recorded by accept takes precedence over the dialog's selection.
  if (!missing_.isEmpty()) return missing_;
  const QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.constFirst();
}

void FolderDialog::accept() {
  const QStringList files = selectedFiles();
  // Exactly one non-empty selection that does not exist skips QFileDialog::accept and closes
  // through QDialog::accept, so the dialog's own check never sees it.
  if (files.size() == 1 && !files.constFirst().isEmpty() &&
      !QFileInfo::exists(files.constFirst())) {
    missing_ = files.constFirst();
    QDialog::accept();
    return;
  }
  // Cleared so that a missing folder typed earlier does not override an existing folder accepted
  // later.
  missing_.clear();
  QFileDialog::accept();
}

void ConfigureOpenDialog(QFileDialog& dialog) {
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters({FromUtf8(texts::kOpenFilter)});
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  // Owned by the dialog through its QObject parent and deleted with it.
  new DetailColumnsFitter(dialog);  // a child of the dialog
}

}  // namespace tarvolin::gui
