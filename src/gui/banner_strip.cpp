/*
 * Rotates a clickable label between kCount banner pictures: each timeout of timer_ calls
 * NextBanner, which advances index_, draws the picture for that index on first use at the label's
 * device pixel ratio, and sets the label's picture and tooltip. A click opens Link(index_) through
 * the borrowed desktop table.
 */
#include "gui/banner_strip.h"

#include <QRandomGenerator>
#include <exception>

#include "common/site_links.h"
#include "gui/click_label.h"
#include "gui/pictures.h"
#include "gui/qt_text.h"

namespace tarvolin::gui {

namespace {
constexpr QSize kBannerSize(150, 53);
}  // namespace

BannerStrip::BannerStrip(ClickLabel& image, const Desktop& desktop)
    : image_(image),
      desktop_(desktop),
      index_(static_cast<int>(QRandomGenerator::global()->bounded(kCount))) {
  image_.setToolTip(Link(0));
  image_.OnClick([this] { Clicked(); });
  timer_.setObjectName(QStringLiteral("Timer1"));
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { NextBanner(); });
  timer_.start();
}

QString BannerStrip::Link(int i) { return FromUtf8(i == 0 ? site::kEditorUrl : site::kToolsUrl); }

void BannerStrip::NextBanner() {
  // Wraps around: with kCount 2, index 1 goes to 0 and index 0 goes to 1.
  index_ = index_ + 1 >= kCount ? 0 : index_ + 1;
  QPixmap& picture = pictures_[static_cast<std::size_t>(index_)];
  // Each banner is drawn when it is first shown.
  if (picture.isNull()) {
    // Index 0 maps to kBanner0 and any other index to kBanner1.
    picture = DrawPicture(index_ == 0 ? Picture::kBanner0 : Picture::kBanner1, kBannerSize,
                          image_.devicePixelRatioF());
  }
  image_.setPixmap(picture);
  image_.setToolTip(Link(index_));
  image_.update();
}

void BannerStrip::Clicked() {
  // Fire and forget: any failure of the banner's open is swallowed.
  try {
    desktop_.open_url(QUrl(Link(index_)));
  } catch (const std::exception&) {
  }
}

}  // namespace tarvolin::gui
