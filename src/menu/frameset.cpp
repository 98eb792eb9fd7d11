/*
 * Builds the frameset page of the menu: FormatFrameset fills the template's three placeholders
 * with the system code page's character set, the title escaped as HTML text and the base name from
 * UrlPathSegment. UrlPathSegment converts the name to UTF-8 and percent-encodes it byte by byte.
 */
#include "menu/frameset.h"

#include <initializer_list>
#include <string_view>

#include "menu/script_escape.h"
#include "platform/codepage.h"

namespace tarvolin {

namespace {

// Puts the values in place of the "%s" placeholders, in order. Values are
// inserted as they are, so a "%" in a title cannot disturb the formatting.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string> values) {
  std::string text;
  auto value = values.begin();
  std::size_t from = 0;
  // The loop stops at whichever runs out first, placeholders or values; any "%s" left over is
  // copied verbatim by the final append, so "a%sb%s" with the single value "X" gives "aXb%s".
  for (std::size_t at = pattern.find("%s"); at != std::string_view::npos && value != values.end();
       at = pattern.find("%s", from), ++value) {
    text.append(pattern.substr(from, at - from));
    text.append(*value);
    from = at + 2;
  }
  text.append(pattern.substr(from));
  return text;
}

}  // namespace

std::string FormatFrameset(const std::string& title, const std::string& base_name) {
  const std::string charset = codepage::CharsetName(codepage::SystemCodePage());
  return FillPlaceholders(FramesetTemplate,
                          {charset, EscapeHtmlText(title), UrlPathSegment(base_name)});
}

std::string UrlPathSegment(std::string_view name) {
  constexpr std::string_view kKept = "-._~!$'()*+,;=@";
  constexpr char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = codepage::Convert(name, codepage::SystemCodePage(), codepage::kUtf8);
  std::string segment;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || kKept.find(c) != std::string_view::npos;
    if (kept) {
      segment += c;
    } else {
      segment += '%';
      segment += kHex[byte >> 4];
      segment += kHex[byte & 0x0F];
    }
  }
  return segment;
}

}  // namespace tarvolin
