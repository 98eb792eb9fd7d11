/*
 * Converts between UTF-8 and UTF-16 without a conversion library. DecodeUtf8 is the one place that
 * checks UTF-8: it returns the length of a valid character, or 0. Utf8ToUtf16 turns each 0 into
 * one replacement and moves on by a single byte. Both converters widen or narrow a leading ASCII
 * run directly before the general loop. Utf16ToUtf8 encodes through AppendUtf8, joining surrogate
 * pairs and replacing unpaired surrogates.
 */
#include "platform/utf.h"

#include <cstdint>

namespace tarvolin::codepage {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // For two bytes, 0xE9 gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // For four bytes, U+1F600 gives F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    // Continuation bytes 0x80 to 0xBF start nothing. Neither do 0xC0 and 0xC1, which only begin
    // overlong forms of ASCII, or 0xF5 and above.
    return 0;
  }
  // A sequence cut short by the end of the text is rejected before any byte past that end is read.
  if (text.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms that passed the lead-byte check: E0 80 80 decodes to 0, which is
  // below 0x800. F4 90 80 80 gives 0x110000, which is over the limit.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::u16string Utf8ToUtf16(std::string_view text, char16_t replacement) {
  std::u16string out;
  out.reserve(text.size());
  // Most names and texts are ASCII to their end: widened in one go.
  std::size_t ascii = 0;
  while (ascii < text.size() && static_cast<std::uint8_t>(text[ascii]) < 0x80) ++ascii;
  // The ASCII run is sized once and then filled by index, with no append per character.
  out.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char16_t>(text[i]);
  for (std::size_t i = ascii; i < text.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      out += replacement;
      // A bad byte costs one replacement, and the next byte is tried afresh: E2 28 gives the
      // replacement followed by '('.
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // Above U+FFFF, the value less 0x10000 splits into ten high bits and ten low bits: U+1F600
      // becomes D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text, char32_t replacement) {
  std::string out;
  out.reserve(text.size());
  // The ASCII start, narrowed in one go.
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  out.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
  for (std::size_t i = ascii; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A high surrogate counts only when a low one follows straight after; the pair is then
    // consumed as one character.
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out,
                 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      // A lone surrogate of either kind becomes one replacement, keeping the rule of one
      // replacement per bad unit.
      AppendUtf8(out, replacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace tarvolin::codepage
