#include "gui/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <array>
#include <cmath>
#include <cstddef>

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

namespace {

constexpr std::array<int, 7> kIconSides = {16, 24, 32, 48, 64, 128, 256};

// The application icon at the usual icon sizes, each drawn when it is first
// asked for: a program whose windows never show an icon (the offscreen
// platform) draws none. It answers as an icon made of the drawn pixmaps
// would: the smallest size that covers what is asked for, or else the
// largest, scaled down to fit; in every mode but Normal as the style makes
// it.
class AppIconEngine final : public QIconEngine {
 public:
  QIconEngine* clone() const override { return new AppIconEngine(*this); }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (int side : kIconSides) sizes.push_back(QSize(side, side));
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = kIconSides[BestIndex(size)];
    return Fitted(QSize(side, side), size);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QPixmap pixmap = Drawn(BestIndex(size));
    const QSize fitted = Fitted(pixmap.size(), size);
    if (pixmap.size() != fitted) {
      pixmap = pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (mode != QIcon::Normal) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
      if (!generated.isNull()) pixmap = generated;
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
  }

 private:
  // The smallest size whose area covers size's, or the largest.
  static std::size_t BestIndex(const QSize& size) {
    const qint64 wanted = qint64(size.width()) * size.height();
    for (std::size_t i = 0; i < kIconSides.size(); ++i) {
      if (qint64(kIconSides[i]) * kIconSides[i] >= wanted) return i;
    }
    return kIconSides.size() - 1;
  }

  // A drawn size, scaled down to fit within size when it is larger.
  static QSize Fitted(QSize actual, const QSize& size) {
    if (actual.width() > size.width() || actual.height() > size.height()) {
      actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
  }

  const QPixmap& Drawn(std::size_t index) {
    QPixmap& pixmap = drawn_[index];
    if (pixmap.isNull()) {
      const int side = kIconSides[index];
      pixmap = DrawPicture(Picture::kAppIcon, QSize(side, side), 1.0);
    }
    return pixmap;
  }

  std::array<QPixmap, kIconSides.size()> drawn_;
};

}  // namespace

QIcon AppIcon() { return QIcon(new AppIconEngine); }

}  // namespace tarvolin::gui
