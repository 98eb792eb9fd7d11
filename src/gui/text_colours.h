#pragma once
// Coloured texts that stay readable on the palette's window colour, light or
// dark: the maroon values, the blue links, the grey description.
//
// A coloured widget keeps the colour it asks for (SetTextColour); the colour
// it shows is that colour, or the nearest mix of it with white or black
// that has a contrast of at least 4.5:1 against the window colour (the
// usual rule for body text). ApplyTextColours works it out again when the
// palette changes.
//
// Threads: main thread only; the colour functions are pure.

#include <QColor>

class QWidget;

namespace tarvolin::gui {

inline constexpr double kMinimumContrast = 4.5;

// Contrast ratio of two colours, 1 to 21, from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// wanted itself, or wanted mixed with white or black just far enough to
// reach kMinimumContrast against background.
QColor ReadableColour(const QColor& wanted, const QColor& background);

// Gives widget the text colour wanted, made readable on its window colour.
void SetTextColour(QWidget& widget, const QColor& wanted);
// Works out the shown colour of every widget below top (top included) that
// asked for one, against top's window colour.
void ApplyTextColours(QWidget& top);

}  // namespace tarvolin::gui
