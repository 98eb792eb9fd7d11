/*
 * Chooses the window's font. It uses the requested face when the font database lists it, compared
 * case-insensitively. Otherwise it takes the first installed face from a fixed list of faces with
 * Chinese characters, and adds a sans-serif style hint for Qt's own matching.
 */
#include "gui/window_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tarvolin::gui {

namespace {

QString FallbackFamily() {
  // Faces with the interface's Chinese characters, smallest package first.
  static const QStringList kCandidates = {QStringLiteral("WenQuanYi Micro Hei"),
                                          QStringLiteral("Noto Sans CJK SC"),
                                          QStringLiteral("Noto Sans SC"),
                                          QStringLiteral("Droid Sans Fallback"),
                                          QStringLiteral("WenQuanYi Zen Hei"),
                                          QStringLiteral("Microsoft YaHei"),
                                          QStringLiteral("SimSun")};
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : kCandidates) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  // An empty name means no candidate is installed, and WindowFont then keeps the default family.
  return QString();
}

}  // namespace

QFont WindowFont(const QString& face) {
  QFont font;
  if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
    font.setFamily(face);
  } else {
    const QString fallback = FallbackFamily();
    if (!fallback.isEmpty()) font.setFamily(fallback);
    font.setStyleHint(QFont::SansSerif);
  }
  // A pixel size rather than a point size keeps the text height the same whatever the screen's
  // DPI.
  font.setPixelSize(kFontPixelHeight);
  return font;
}

}  // namespace tarvolin::gui
