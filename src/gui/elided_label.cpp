/*
 * Keeps the whole value in full_text_, and Elide works out the rest from it: the shown text, the
 * tooltip, whether copying is enabled and the focus policy. Elide runs whenever the text, the
 * width, the font or the focusable setting changes. paintEvent adds a focus frame, since the label
 * draws none of its own.
 */
#include "gui/elided_label.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "gui/qt_text.h"

namespace tarvolin::gui {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent), copy_(new QAction(FromUtf8("复制(&C)"), this)) {
  // Plain text: a help file's title is shown as it is, never as markup.
  setTextFormat(Qt::PlainText);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addAction(copy_);
  copy_->setShortcut(QKeySequence::Copy);
  // WidgetShortcut limits Ctrl+C to the times this label has the focus.
  copy_->setShortcutContext(Qt::WidgetShortcut);
  connect(copy_, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(full_text_); });
}

void ElidedLabel::SetFullText(const QString& text) {
  // An unchanged non-empty text is skipped; an empty text always goes through Elide again.
  if (text == full_text_ && !text.isEmpty()) return;
  full_text_ = text;
  Elide();
}

void ElidedLabel::SetFocusable(bool focusable) {
  focusable_ = focusable;
  Elide();
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // The frame is drawn over the label's contents only while it has the focus.
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.backgroundColor = palette().color(backgroundRole());
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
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
  // setText runs only when the shown text has changed.
  if (shown != text()) setText(shown);
  setToolTip(shown == full_text_ ? QString() : full_text_);
  copy_->setEnabled(!full_text_.isEmpty());
  // An empty label is skipped by Tab: there is nothing to copy.
  setFocusPolicy(focusable_ && !full_text_.isEmpty() ? Qt::StrongFocus : Qt::NoFocus);
}

}  // namespace tarvolin::gui
