#pragma once
// The window's fonts: Tahoma where it is installed,
// otherwise a sans-serif face that has the Chinese characters of the
// interface (WenQuanYi Micro Hei from Debian's fonts-wqy-microhei, or
// another CJK face), at the window's pixel height.
//
// Threads: main thread only, after the application object exists.

#include <QFont>
#include <QString>

namespace tarvolin::gui {

// The height of every text of the window, in pixels.
inline constexpr int kFontPixelHeight = 11;

// face at the window's height where installed, else the CJK-capable fallback.
QFont WindowFont(const QString& face);

}  // namespace tarvolin::gui
