#pragma once
// BannerStrip: the advert banner of the top strip ("Image3"): two pictures
// that alternate every 10 seconds, each with its own address as the hint
// and as the target of a click (NextBanner).
//
// The first banner is chosen at random: the index starts at 0 or 1, and the
// window advances once before it is first shown.
//
// Ownership: the label is borrowed (a child of the window); the desktop
// table is borrowed; both must outlive the strip. Threads: main thread only.

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <array>

#include "gui/desktop.h"

namespace tarvolin::gui {

class ClickLabel;

class BannerStrip final : public QObject {
 public:
  static constexpr int kIntervalMs = 10000;
  static constexpr int kCount = 2;

  BannerStrip(ClickLabel& image, const Desktop& desktop);

  // Shows the next banner, its hint and its click target.
  void NextBanner();
  int Index() const { return index_; }
  // The address of banner i ("BannerLinks").
  static QString Link(int i);
  QTimer& Timer() { return timer_; }

 private:
  void Clicked();

  ClickLabel& image_;
  const Desktop& desktop_;
  std::array<QPixmap, kCount> pictures_;  // each drawn when first shown
  int index_;
  QTimer timer_;
};

}  // namespace tarvolin::gui
