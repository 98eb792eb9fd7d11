/*
 * Builds a line edit with a picker button beside it. PickFolder asks the desktop for a folder,
 * starting from the trimmed text, and makes a missing folder after a yes. The chosen folder goes
 * back into the line with native separators.
 */
#include "gui/folder_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "gui/about_texts.h"
#include "gui/desktop.h"
#include "gui/qt_text.h"

namespace tarvolin::gui {

FolderEdit::FolderEdit(const Desktop& desktop, QWidget* parent)
    : QWidget(parent),
      desktop_(desktop),
      line_(new QLineEdit(this)),
      picker_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(line_, 1);
  layout->addWidget(picker_);
  line_->setObjectName(QStringLiteral("EditDirLine"));
  line_->setAcceptDrops(false);
  line_->setContextMenuPolicy(Qt::NoContextMenu);
  picker_->setObjectName(QStringLiteral("EditDirButton"));
  picker_->setText(QStringLiteral("..."));
  picker_->setToolTip(FromUtf8(texts::kChooseFolder));
  // TabFocus: the button is reached by Tab but does not take the focus when clicked.
  picker_->setFocusPolicy(Qt::TabFocus);
  // Focus given to the box goes to its line edit.
  setFocusProxy(line_);
  connect(picker_, &QToolButton::clicked, this, [this] { PickFolder(); });
}

QString FolderEdit::Text() const { return line_->text(); }

void FolderEdit::SetText(const QString& text) { line_->setText(text); }

void FolderEdit::PickFolder() {
  const QString folder = desktop_.choose_folder(window(), line_->text().trimmed());
  // A cancelled dialog leaves the text unchanged.
  if (folder.isEmpty()) return;
  // The folder is not a directory when it is missing, and also when it names a file. In both cases
  // the question is asked first, and a no leaves the text unchanged.
  if (!QFileInfo(folder).isDir()) {
    const QString question =
        FromUtf8(texts::kCreateFolderQuestion) + QDir::toNativeSeparators(folder);
    if (!desktop_.confirm(window(), question)) return;
    // A folder that cannot be made shows as the failure of the job's writes.
    QDir().mkpath(folder);
  }
  line_->setText(QDir::toNativeSeparators(folder));
}

}  // namespace tarvolin::gui
