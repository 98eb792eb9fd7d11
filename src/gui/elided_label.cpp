#include "gui/elided_label.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

#include "gui/qt_text.h"

namespace tarvolin::gui {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent), copy_(new QAction(FromUtf8("复制(&C)"), this)) {
  // Plain text: a help file's title is shown as it is, never as markup.
  setTextFormat(Qt::PlainText);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addAction(copy_);
  connect(copy_, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(full_text_); });
}

void ElidedLabel::SetFullText(const QString& text) {
  if (text == full_text_ && !text.isEmpty()) return;
  full_text_ = text;
  Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) Elide();
}

void ElidedLabel::Elide() {
  const QString shown =
      fontMetrics().elidedText(full_text_, Qt::ElideMiddle, contentsRect().width());
  if (shown != text()) setText(shown);
  setToolTip(shown == full_text_ ? QString() : full_text_);
  copy_->setEnabled(!full_text_.isEmpty());
}

}  // namespace tarvolin::gui
