/*
 * Converts between the core's 8-bit text in the system code page and Qt's UTF-16 through
 * codepage's UTF-16 conversions, and turns UTF-8 straight into a QString.
 */
#include "gui/qt_text.h"

#include "platform/codepage.h"

namespace tarvolin::gui {

QString FromSystem(std::string_view text) {
  return QString::fromStdU16String(codepage::ToUtf16(text, codepage::SystemCodePage()));
}

std::string ToSystem(const QString& text) {
  return codepage::FromUtf16(text.toStdU16String(), codepage::SystemCodePage());
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tarvolin::gui
