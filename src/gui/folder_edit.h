#pragma once
// FolderEdit: the output-folder box ("EditDir"): a line of text
// with a folder-picker button at its right end. The button opens the
// desktop's folder dialog with the prompt "选择文件夹"; a chosen folder that
// does not exist is made, with its parents, after a question. The box takes
// no drops (the window's own drop handling leaves it out, too) and has no
// clipboard menu of its own.
//
// Ownership: a Qt child of its parent; the desktop table is borrowed and
// must outlive the box. Threads: main thread only.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarvolin::gui {

struct Desktop;

class FolderEdit final : public QWidget {
 public:
  FolderEdit(const Desktop& desktop, QWidget* parent);

  QString Text() const;
  void SetText(const QString& text);
  QLineEdit& Line() { return *line_; }
  QToolButton& PickerButton() { return *picker_; }
  // What the picker button does: ask for a folder, make it after a question
  // when it is missing, and put it into the box.
  void PickFolder();

 private:
  const Desktop& desktop_;
  QLineEdit* line_;
  QToolButton* picker_;
};

}  // namespace tarvolin::gui
