#pragma once
// ProgressView: the one place where the job's progress reaches the window's
// progress bar and current-file label.
//
// Setting a value only stores it (a few bytes copied, no repaint), so the
// job's hand-over per entry stays cheap; a short timer shows the latest
// values at most 25 times a second, and Flush shows them at once (at the end
// of a job and when a help file is opened). A job that publishes its
// position without a hand-over per entry only needs to call these setters
// from the timer instead.
//
// Ownership: the bar and the label are borrowed and must outlive the view.
// Threads: main thread only.

#include <QObject>
#include <QTimer>
#include <string>

class QProgressBar;

namespace tarvolin::gui {

class ElidedLabel;

class ProgressView final : public QObject {
 public:
  ProgressView(QProgressBar& bar, ElidedLabel& label);

  void SetPosition(int position);
  void SetMaximum(int maximum);
  // The internal file's name in the system code page; empty clears it.
  void SetCurrentFile(const std::string& text);
  // Shows the stored values now.
  void Flush();

 private:
  void Changed();

  QProgressBar& bar_;
  ElidedLabel& label_;
  QTimer timer_;
  int position_ = 0;
  int maximum_ = 0;
  std::string file_;
  bool file_changed_ = false;
};

}  // namespace tarvolin::gui
