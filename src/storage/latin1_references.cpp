/*
 * Rewrites HTML character references that stand for the characters 128 to 255 into the single byte
 * of that number, and decides by code page whether a text needs this. Latin1ReferencesAsBytes
 * scans for '&', has HighLatin1Byte read the name up to the next ';' as a hexadecimal, decimal or
 * named reference, and copies everything else unchanged. The sitemap readers call
 * ReadsLatin1ReferencesAsBytes first and the rewrite only when it returns true.
 */
#include "storage/latin1_references.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/codepage.h"

namespace tarvolin {

namespace {

// The entity names of the characters 160 to 255, in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// The longest reference looked at: "&#x000000FF;" is as far as any goes.
constexpr std::size_t kLongestName = 10;

std::optional<std::uint32_t> NumberOf(std::string_view digits, unsigned base) {
  // At most 8 digits keeps the value within 32 bits: 8 hexadecimal digits reach at most FFFFFFFF,
  // and 8 decimal digits at most 99999999.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char d : digits) {
    // Starting v at base marks a character that is no digit of this base, so the check below
    // rejects it. For example, "E9" in base 16 gives 14*16+9 = 233.
    unsigned v = base;
    if (d >= '0' && d <= '9') v = static_cast<unsigned>(d - '0');
    if (base == 16 && d >= 'a' && d <= 'f') v = static_cast<unsigned>(d - 'a' + 10);
    if (base == 16 && d >= 'A' && d <= 'F') v = static_cast<unsigned>(d - 'A' + 10);
    if (v >= base) return std::nullopt;
    value = value * base + v;
  }
  return value;
}

// The character that the reference named `name` (between '&' and ';')
// stands for, when it is one from 128 to 255.
std::optional<std::uint8_t> HighLatin1Byte(std::string_view name) {
  std::optional<std::uint32_t> value;
  if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X')) {
    value = NumberOf(name.substr(2), 16);
  } else if (name.size() > 1 && name[0] == '#') {
    value = NumberOf(name.substr(1), 10);
  } else {
    for (std::size_t k = 0; k < kLatin1Names.size(); ++k) {
      // The index gives the character: "eacute" sits at index 73, so it stands for 160+73 = 233.
      // Matching is exact, so "EACUTE" is no reference.
      if (kLatin1Names[k] == name) value = 160 + k;  // entity names are case-sensitive
    }
  }
  // References below 128, and names that are not in the table, are left as text.
  if (!value || *value < 128 || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

}  // namespace

// Returns false for the Western and Latin-1 code pages, the Unicode ones and every double-byte
// code page, and true for every other single-byte code page.
bool ReadsLatin1ReferencesAsBytes(unsigned code_page) {
  constexpr unsigned kWesternWindows = 1252;
  constexpr unsigned kIso8859_1 = 28591;
  constexpr unsigned kUtf16 = 1200;
  constexpr unsigned kUtf16BigEndian = 1201;
  constexpr unsigned kUtf7 = 65000;
  switch (code_page) {
    case kWesternWindows:
    case kIso8859_1:
    case codepage::kUtf8:
    case kUtf16:
    case kUtf16BigEndian:
    case kUtf7:
      return false;
    default:
      return !codepage::IsDoubleByte(code_page);
  }
}

std::string Latin1ReferencesAsBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // The next search starts right after this '&', so a '&' inside a piece that was not rewritten is
  // still looked at.
  for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
       amp = text.find('&', amp + 1)) {
    // Looks for ';' only within the next 11 characters. In "&eacute;x", amp is 0 and semi is 6, so
    // the name is "eacute" and copying resumes at 8.
    const std::size_t semi = text.substr(amp + 1, kLongestName + 1).find(';');
    if (semi == std::string_view::npos) continue;
    const auto byte = HighLatin1Byte(text.substr(amp + 1, semi));
    // An unknown reference stays in place; it is copied with the following text.
    if (!byte) continue;
    out.append(text.substr(copied, amp - copied));
    out += static_cast<char>(*byte);
    copied = amp + 1 + semi + 1;
  }
  // Copies what follows the last rewritten reference, or the whole text when none was rewritten.
  out.append(text.substr(copied));
  return out;
}

}  // namespace tarvolin
