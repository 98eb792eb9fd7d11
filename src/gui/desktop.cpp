#include "gui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "gui/about_texts.h"
#include "gui/qt_text.h"

namespace tarvolin::gui {

namespace {

void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& caption,
                    const QString& text) {
  const QMessageBox::Icon icon =
      kind == MessageKind::kError ? QMessageBox::Critical : QMessageBox::Information;
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

QString ChooseHelpFile(QWidget* parent, const QString& start) {
  QFileDialog dialog(parent);
  ConfigureOpenDialog(dialog);
  if (!start.isEmpty()) dialog.setDirectory(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString ChooseFolder(QWidget* parent, const QString& start) {
  FolderDialog dialog(parent, start);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QString();
}

bool Confirm(QWidget* parent, const QString& question) {
  return QMessageBox::question(parent, FromUtf8(texts::kAppTitle), question,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

Desktop Desktop::System() {
  Desktop desktop;
  desktop.open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };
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
  if (!missing_.isEmpty()) return missing_;
  const QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.constFirst();
}

void FolderDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.size() == 1 && !files.constFirst().isEmpty() &&
      !QFileInfo::exists(files.constFirst())) {
    missing_ = files.constFirst();
    QDialog::accept();
    return;
  }
  missing_.clear();
  QFileDialog::accept();
}

void ConfigureOpenDialog(QFileDialog& dialog) {
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters({FromUtf8(texts::kOpenFilter)});
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
}

}  // namespace tarvolin::gui
