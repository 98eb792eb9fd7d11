#include "gui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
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

QString ChooseHelpFile(QWidget* parent) {
  QFileDialog dialog(parent);
  ConfigureOpenDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString ChooseFolder(QWidget* parent, const QString& start) {
  // The dialog lets the user type a folder that does not exist yet; the
  // folder box asks before it makes one.
  return QFileDialog::getExistingDirectory(parent, FromUtf8(texts::kChooseFolder), start);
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

void ConfigureOpenDialog(QFileDialog& dialog) {
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters({FromUtf8(texts::kOpenFilter)});
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
}

}  // namespace tarvolin::gui
