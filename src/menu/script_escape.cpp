#include "menu/script_escape.h"

#include <cstdint>

#include "platform/codepage.h"

namespace tarvolin {
namespace {

// True when the two bytes form one character of the code page. Only asked for
// a lead byte followed by a backslash: browsers take such a pair as one
// character only when the code page defines it; otherwise they read the
// backslash on its own, and then it has to be escaped.
bool IsOneCharacter(std::string_view pair, unsigned code_page) {
  const std::string utf8 = codepage::Convert(pair, code_page, codepage::kUtf8);
  if (utf8.empty()) return false;
  for (unsigned char c : utf8)
    if (c < 0x80) return false;  // a '?' for an invalid pair, or a split pair
  return true;
}

}  // namespace

std::string EscapeJsString(std::string_view text, unsigned code_page) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  AppendJsString(out, text, code_page);
  return out;
}

void AppendJsString(std::string& out, std::string_view text, unsigned code_page) {
  const bool double_byte = codepage::IsDoubleByte(code_page);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Keep a two-byte character together so that its second byte is never
    // mistaken for a backslash; trail bytes below 0x40 do not exist in the
    // double-byte code pages, so every other special byte stands alone.
    if (double_byte && i + 1 < text.size() &&
        codepage::IsLeadByte(code_page, static_cast<std::uint8_t>(c)) &&
        static_cast<std::uint8_t>(text[i + 1]) >= 0x40 &&
        (text[i + 1] != '\\' || IsOneCharacter(text.substr(i, 2), code_page))) {
      out += c;
      out += text[++i];
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '<':
        out += "\\x3C";
        break;
      default:
        out += c;
    }
  }
}

std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tarvolin
