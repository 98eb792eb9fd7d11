#pragma once
// The window's fonts: the face that Part 4.1 names where it is installed,
// otherwise a sans-serif face that has the Chinese characters of the
// interface (WenQuanYi Micro Hei from Debian's fonts-wqy-microhei, or
// another CJK face), at the Part's pixel height.
//
// Threads: main thread only, after the application object exists.

#include <QFont>
#include <QString>

namespace tarvolin::gui {

// The Part's height of every text of the window, in pixels.
inline constexpr int kFontPixelHeight = 11;

// face at the Part's height where installed, else the CJK-capable fallback.
QFont WindowFont(const QString& face);

}  // namespace tarvolin::gui
