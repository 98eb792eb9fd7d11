#include "platform/codepage.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/charset_table.h"
#include "platform/codepage_native.h"
#include "platform/utf.h"

namespace tarvolin::codepage {
namespace {

std::atomic<unsigned> g_override{0};

}  // namespace

unsigned SystemCodePage() {
  unsigned code_page = g_override.load(std::memory_order_relaxed);
  if (code_page != 0) return code_page;
  // The locale does not change while the program runs, so it is asked once.
  static const unsigned from_locale = native::LocaleCodePage();
  return from_locale;
}

void SetSystemCodePage(unsigned code_page) {
  g_override.store(code_page, std::memory_order_relaxed);
}

std::string CharsetName(unsigned code_page) {
  const Charset* c = FindCharset(code_page);
  return c != nullptr ? std::string(c->name) : "windows-" + std::to_string(code_page);
}

unsigned CodePageForLocale(std::uint32_t lcid) {
  const std::uint32_t language = lcid & 0x3FF;
  switch (lcid & 0xFFFF) {
    case 0x0404:
    case 0x0C04:
    case 0x1404:
      return 950;  // Chinese: Taiwan, Hong Kong, Macao
    case 0x081A:
    case 0x141A:
      return 1250;  // Serbian and Bosnian in Latin script
    case 0x0C1A:
    case 0x201A:
    case 0x1C1A:
      return 1251;  // the same in Cyrillic script
    case 0x082C:
    case 0x0843:
      return 1251;  // Azeri, Uzbek in Cyrillic script
    default:
      break;
  }
  switch (language) {
    case 0x04:
      return 936;  // Chinese (PRC, Singapore)
    case 0x11:
      return 932;  // Japanese
    case 0x12:
      return 949;  // Korean
    case 0x1E:
      return 874;  // Thai
    case 0x2A:
      return 1258;  // Vietnamese
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1A:
    case 0x1B:
    case 0x1C:
    case 0x24:
      return 1250;  // Czech, Hungarian, Polish, Romanian, Croatian, Slovak, Albanian, Slovenian
    case 0x02:
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x2F:
    case 0x3F:
    case 0x40:
    case 0x44:
    case 0x50:
      return 1251;  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh, Kyrgyz, Tatar,
                    // Mongolian
    case 0x08:
      return 1253;  // Greek
    case 0x1F:
    case 0x2C:
    case 0x43:
      return 1254;  // Turkish, Azeri, Uzbek
    case 0x0D:
      return 1255;  // Hebrew
    case 0x01:
    case 0x20:
    case 0x29:
      return 1256;  // Arabic, Urdu, Farsi
    case 0x25:
    case 0x26:
    case 0x27:
      return 1257;  // Estonian, Latvian, Lithuanian
    default:
      return 1252;
  }
}

std::u16string ToUtf16(std::string_view text, unsigned code_page) {
  if (code_page == kUtf8) return Utf8ToUtf16(text);
  return native::ToUtf16(text, code_page);
}

std::string FromUtf16(std::u16string_view text, unsigned code_page) {
  if (code_page == kUtf8) return Utf16ToUtf8(text);
  return native::FromUtf16(text, code_page);
}

bool IsAscii(std::string_view text) {
  std::size_t i = 0;
  // 32 bytes a step, tested once: most texts are ASCII to their end.
  for (; i + 32 <= text.size(); i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, text.data() + i, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) return false;
  }
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

std::string Convert(std::string_view text, unsigned from_code_page, unsigned to_code_page) {
  if (from_code_page == to_code_page) return std::string(text);
  // ASCII text reads the same in every code page but Johab (whose 0x5C is
  // the won sign): such text needs no conversion, which saves a large
  // contents file two passes through UTF-16.
  if (from_code_page != 1361 && to_code_page != 1361 && FindCharset(from_code_page) &&
      FindCharset(to_code_page) && IsAscii(text))
    return std::string(text);
  return FromUtf16(ToUtf16(text, from_code_page), to_code_page);
}

bool IsDoubleByte(unsigned code_page) {
  switch (code_page) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
      return true;
    default:
      return false;
  }
}

bool IsLeadByte(unsigned code_page, std::uint8_t b) {
  switch (code_page) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
      return false;
  }
}

std::size_t FindLastDelimiter(std::string_view text, std::string_view delimiters,
                              unsigned code_page) {
  const bool double_byte = IsDoubleByte(code_page);
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (double_byte && IsLeadByte(code_page, b)) {
      ++i;  // the next byte is this character's trail byte, never a delimiter
      continue;
    }
    if (delimiters.find(text[i]) != std::string_view::npos) last = i;
  }
  return last;
}

std::vector<std::string> SplitAtDelimiter(std::string_view text, char delimiter,
                                          unsigned code_page) {
  const bool double_byte = IsDoubleByte(code_page);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (double_byte && IsLeadByte(code_page, static_cast<std::uint8_t>(text[i]))) {
      ++i;  // the next byte is this character's trail byte, never a delimiter
      continue;
    }
    if (text[i] == delimiter) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace tarvolin::codepage
