#include "platform/terminal_text.h"

#include <cstdint>
#include <optional>

#include "platform/codepage.h"

namespace tarvolin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsC0OrDelete(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

bool IsIso8859(unsigned code_page) { return code_page >= 28591 && code_page <= 28606; }

void AppendEscaped(std::string& out, std::uint8_t b) {
  out += "\\x";
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

// The length of the UTF-8 character at text[at], 0 when the bytes there
// form none (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a value above U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at, char32_t& code) {
  const auto b = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string EscapeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8Length(text, at, code);
    const bool control = length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (!control) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // A C1 control shows all its bytes; a byte that starts no character
    // shows alone, and the next one is looked at afresh.
    const std::size_t shown = length == 0 ? 1 : length;
    for (std::size_t i = 0; i < shown; ++i)
      AppendEscaped(out, static_cast<std::uint8_t>(text[at + i]));
    at += shown;
  }
  return out;
}

// Every other code page: a control byte is never part of a double-byte
// character there (trail bytes start at 0x40 and skip 0x7F).
std::string EscapeBytes(std::string_view text, bool c1_bytes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (IsC0OrDelete(b) || (c1_bytes && b >= 0x80 && b <= 0x9F)) {
      AppendEscaped(out, b);
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::uint8_t> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  const unsigned code_page = codepage::SystemCodePage();
  if (code_page == codepage::kUtf8) return EscapeUtf8(text);
  return EscapeBytes(text, IsIso8859(code_page));
}

std::string EscapeLinesForTerminal(std::string_view text) {
  std::string out;
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    out += EscapeForTerminal(text.substr(from, end - from));
    if (end == std::string_view::npos) return out;
    out += '\n';
    from = end + 1;
  }
}

std::string UnescapeTerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && text.size() - at >= 4 && text[at + 1] == 'x') {
      const auto high = HexValue(text[at + 2]);
      const auto low = HexValue(text[at + 3]);
      if (high && low) {
        const auto b = static_cast<std::uint8_t>(*high << 4 | *low);
        if (b < 0x20 || b >= 0x7F) {
          out += static_cast<char>(b);
          at += 3;
          continue;
        }
      }
    }
    out += text[at];
  }
  return out;
}

}  // namespace tarvolin
