#include "gui/pictures.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cmath>

// The resources live in a static library: register them before first use.
static void InitGuiResources() { Q_INIT_RESOURCE(gui); }

namespace tarvolin::gui {

namespace {

void EnsureResources() {
  static const bool registered = (InitGuiResources(), true);
  (void)registered;
}

QString ResourceOf(Picture picture) {
  switch (picture) {
    case Picture::kLogo:
      return QStringLiteral(":/tarvolin/logo.svg");
    case Picture::kBanner0:
      return QStringLiteral(":/tarvolin/banner0.svg");
    case Picture::kBanner1:
      return QStringLiteral(":/tarvolin/banner1.svg");
    case Picture::kQuestion:
      return QStringLiteral(":/tarvolin/question.svg");
    case Picture::kAppIcon:
      break;
  }
  return QStringLiteral(":/tarvolin/tarvolin.svg");
}

}  // namespace

QPixmap DrawPicture(Picture picture, QSize size, qreal device_pixel_ratio) {
  const QSize pixels(static_cast<int>(std::ceil(size.width() * device_pixel_ratio)),
                     static_cast<int>(std::ceil(size.height() * device_pixel_ratio)));
  QPixmap pixmap(pixels);
  pixmap.fill(Qt::transparent);
  EnsureResources();
  QSvgRenderer renderer(ResourceOf(picture));
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  painter.end();
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(DrawPicture(Picture::kAppIcon, QSize(side, side), 1.0));
  }
  return icon;
}

}  // namespace tarvolin::gui
