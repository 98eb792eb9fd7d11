/*
 * Escapes control characters before text reaches a terminal, and reads the escapes back.
 * EscapeForTerminal chooses by the system code page. UTF-8 text is decoded character by character,
 * so C1 controls and undecodable bytes are caught. ISO 8859 text has its C1 bytes escaped one by
 * one, and other code pages escape only C0 and DEL. Each escaped byte becomes a backslash, an x
 * and two upper-case hex digits, which UnescapeTerminalText turns back into the byte.
 */
#include "platform/terminal_text.h"

#include <cstdint>
#include <optional>

#include "platform/codepage.h"
#include "platform/utf.h"

namespace tarvolin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsC0OrDelete(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

// Code pages 28591 to 28606 are the ISO 8859 ones, where bytes 0x80 to 0x9F are C1 controls.
bool IsIso8859(unsigned code_page) { return code_page >= 28591 && code_page <= 28606; }

void AppendEscaped(std::string& out, std::uint8_t b) {
  out += "\\x";
  // The high nibble picks the first digit and the low nibble the second: byte 0x1B gives \x1B.
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

std::string EscapeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = codepage::DecodeUtf8(text, at, code);
    // U+0085 arrives as bytes C2 85 with length 2, so both bytes are escaped, giving \xC2\x85.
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
    // With no line feed left, end is npos, and substr clamps the count so that the rest of the
    // text is taken.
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
    // A full escape needs four characters; a shorter tail such as a final \x4 is copied as
    // written.
    if (text[at] == '\\' && text.size() - at >= 4 && text[at + 1] == 'x') {
      const auto high = HexValue(text[at + 2]);
      const auto low = HexValue(text[at + 3]);
      if (high && low) {
        const auto b = static_cast<std::uint8_t>(*high << 4 | *low);
        // Only bytes that EscapeForTerminal would have escaped are turned back: \x1B becomes ESC,
        // while \x41 stays four characters, so a name that really holds that text survives.
        if (b < 0x20 || b >= 0x7F) {
          out += static_cast<char>(b);
          // This skips the x and both digits; the loop's ++at then passes the backslash.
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
