/*
 * Keeps requested text colours readable against the window background. SetTextColour stores the
 * requested colour on the widget as a dynamic property, and Colour reads it back and writes an
 * adjusted colour into the widget's WindowText palette role. ApplyTextColours reapplies this to a
 * window and all its children against the window's Window colour. Widgets without the property are
 * left as they are.
 */
#include "gui/text_colours.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tarvolin::gui {

namespace {

constexpr char kWantedProperty[] = "tarvolinTextColour";

// Converts an 8-bit sRGB channel to linear light; dark values below the 0.04045 knee are scaled
// linearly rather than through the 2.4 power curve.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

// share 0 gives from and 1 gives to; each channel is rounded, so for example 100 towards 255 at
// 0.25 gives 138.75, which rounds to 139.
QColor Mix(const QColor& from, const QColor& to, double share) {
  auto channel = [share](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * share));
  };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

void Colour(QWidget& widget, const QColor& background) {
  const QVariant wanted = widget.property(kWantedProperty);
  if (!wanted.isValid()) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, ReadableColour(wanted.value<QColor>(), background));
  widget.setPalette(palette);
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The 0.05 offset keeps the ratio finite: equal colours give 1, and white on black gives (1 +
  // 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor& wanted, const QColor& background) {
  const QColor start = wanted.toRgb();
  if (ContrastRatio(start, background) >= kMinimumContrast) return start;
  // Towards whichever end stands out more from the background.
  const QColor end = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background)
                         ? QColor(Qt::white)
                         : QColor(Qt::black);
  // Tries 5% steps towards end and returns the first mix that reaches the threshold, so the wanted
  // hue changes as little as the steps allow.
  for (int step = 1; step <= 20; ++step) {
    const QColor mixed = Mix(start, end, step / 20.0);
    if (ContrastRatio(mixed, background) >= kMinimumContrast) return mixed;
  }
  return end;
}

void SetTextColour(QWidget& widget, const QColor& wanted) {
  widget.setProperty(kWantedProperty, wanted);
  const QWidget* top = widget.window();
  Colour(widget, (top != nullptr ? top : &widget)->palette().color(QPalette::Window));
}

void ApplyTextColours(QWidget& top) {
  const QColor background = top.palette().color(QPalette::Window);
  Colour(top, background);
  for (QWidget* child : top.findChildren<QWidget*>()) Colour(*child, background);
}

}  // namespace tarvolin::gui
