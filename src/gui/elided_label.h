#pragma once
// ElidedLabel: a value label whose text may be longer than the label (a
// long title, a long file name). It shows the text elided in the middle,
// so that both ends stay readable, and the whole text as its tooltip; its
// context menu, and Ctrl+C while it has the focus, copy the whole text.
//
// Threads: main thread only.

#include <QLabel>
#include <QString>

class QAction;

namespace tarvolin::gui {

class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent);

  // The whole value; what the label shows follows from it and its width.
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_text_; }
  // The context menu's one action: copies the whole value to the clipboard.
  QAction& CopyAction() { return *copy_; }
  // Takes the focus from Tab and clicks while it shows a value, and shows
  // when it has it.
  void SetFocusable(bool focusable);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Elide();

  QString full_text_;
  QAction* copy_;
  bool focusable_ = false;
};

}  // namespace tarvolin::gui
