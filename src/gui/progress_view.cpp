/*
 * Setters only store the latest position, maximum and file name and start a single-shot timer if
 * it is not already running. When the timer fires, Flush copies whatever is stored to the bar and
 * label, so any number of changes within one interval cost at most one repaint.
 */
#include "gui/progress_view.h"

#include <QProgressBar>

#include "gui/elided_label.h"
#include "gui/qt_text.h"

namespace tarvolin::gui {

namespace {
constexpr int kShowIntervalMs = 40;
}  // namespace

ProgressView::ProgressView(QProgressBar& bar, ElidedLabel& label)
    : bar_(bar), label_(label), position_(bar.value()), maximum_(bar.maximum()) {
  timer_.setSingleShot(true);
  // 40 ms from the first change to the display caps updates at 25 a second.
  timer_.setInterval(kShowIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
}

void ProgressView::SetPosition(int position) {
  position_ = position;
  Changed();
}

void ProgressView::SetMaximum(int maximum) {
  maximum_ = maximum;
  Changed();
}

void ProgressView::SetCurrentFile(const std::string& text) {
  // An unchanged name neither marks the label for redrawing nor starts the timer.
  if (text == file_) return;
  file_ = text;
  file_changed_ = true;
  Changed();
}

void ProgressView::Changed() {
  if (!timer_.isActive()) timer_.start();
}

void ProgressView::Flush() {
  timer_.stop();
  // The maximum first, so that a position beyond the old maximum holds.
  if (bar_.maximum() != maximum_) bar_.setMaximum(maximum_);
  if (bar_.value() != position_) bar_.setValue(position_);
  if (file_changed_) {
    label_.SetFullText(FromSystem(file_));
    file_changed_ = false;
  }
}

}  // namespace tarvolin::gui
