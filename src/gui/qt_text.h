#pragma once
// Text between the core and Qt: the core speaks 8-bit text in the system
// code page (platform/codepage.h), Qt speaks UTF-16.
//
// Pure functions; safe from any thread.

#include <QString>
#include <string>
#include <string_view>

namespace tarvolin::gui {

// 8-bit text in the system code page as a QString.
QString FromSystem(std::string_view text);
// A QString as 8-bit text in the system code page ("?" where it has no
// character for one).
std::string ToSystem(const QString& text);
// A UTF-8 literal of the program as a QString.
QString FromUtf8(std::string_view text);

}  // namespace tarvolin::gui
