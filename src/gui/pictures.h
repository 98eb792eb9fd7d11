#pragma once
// The window's pictures: the project's own SVG drawings, embedded with Qt's
// resource system (resources/gui.qrc) and drawn at the screen's pixel
// density, so that they stay sharp on high-density screens.
//
// Threads: main thread only (they make pixmaps).

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace tarvolin::gui {

enum class Picture { kLogo, kBanner0, kBanner1, kQuestion, kAppIcon };

// The picture at its size in device-independent pixels, drawn for the given
// device pixel ratio on a transparent ground.
QPixmap DrawPicture(Picture picture, QSize size, qreal device_pixel_ratio);
// The application icon, at the usual icon sizes (16 to 256 pixels); each
// size is drawn when it is first needed.
QIcon AppIcon();

}  // namespace tarvolin::gui
