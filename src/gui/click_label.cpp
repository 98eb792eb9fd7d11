/*
 * A QLabel that runs one stored action when clicked or when Click() is called; with no action set,
 * a click does nothing.
 */
#include "gui/click_label.h"

#include <QMouseEvent>

namespace tarvolin::gui {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickLabel::Click() {
  if (action_) action_();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the label, such as a press dragged off it, goes on to QLabel and is not a
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Click();
    event->accept();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace tarvolin::gui
