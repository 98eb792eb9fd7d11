#include "platform/charset_table.h"

#include <string>

#include "common/ascii_case.h"
#include "platform/codepage.h"

namespace tarvolin::codepage {
namespace {

// The iconv names pick Microsoft's own tables where they differ from the
// standard ones (CP936 maps 0x80 to the euro sign, CP932 has the NEC and IBM
// rows), because help files are written with them. What these converters
// still refuse and Windows maps is added by codepage_fallback.cpp.
constexpr Charset kCharsets[] = {
    {kUtf8, "UTF-8", "UTF-8"},
    {936, "GBK", "CP936"},
    {950, "Big5", "CP950"},
    {932, "Shift_JIS", "CP932"},
    {949, "EUC-KR", "CP949"},
    {1361, "Johab", "JOHAB"},
    {54936, "GB18030", "GB18030"},
    {20932, "EUC-JP", "EUC-JP"},
    {874, "windows-874", "CP874"},
    {1250, "windows-1250", "CP1250"},
    {1251, "windows-1251", "CP1251"},
    {1252, "windows-1252", "CP1252"},
    {1253, "windows-1253", "CP1253"},
    {1254, "windows-1254", "CP1254"},
    {1255, "windows-1255", "CP1255"},
    {1256, "windows-1256", "CP1256"},
    {1257, "windows-1257", "CP1257"},
    {1258, "windows-1258", "CP1258"},
    {437, "IBM437", "CP437"},
    {850, "IBM850", "CP850"},
    {866, "IBM866", "CP866"},
    {20127, "US-ASCII", "ASCII"},
    {20866, "KOI8-R", "KOI8-R"},
    {21866, "KOI8-U", "KOI8-U"},
    {28591, "ISO-8859-1", "ISO-8859-1"},
    {28592, "ISO-8859-2", "ISO-8859-2"},
    {28595, "ISO-8859-5", "ISO-8859-5"},
    {28597, "ISO-8859-7", "ISO-8859-7"},
    {28605, "ISO-8859-15", "ISO-8859-15"},
};

// Names a locale may report that are not in the table under the same
// spelling, already folded (upper case, no "-" or "_").
struct Alias {
  const char* folded;
  unsigned code_page;
};
constexpr Alias kAliases[] = {
    {"ANSIX3.41968", kUtf8},
    {"ASCII", kUtf8},
    {"USASCII", kUtf8},
    {"UTF8", kUtf8},
    {"GB2312", 936},
    {"EUCCN", 936},
    {"GBK", 936},
    {"CP936", 936},
    {"BIG5", 950},
    {"BIG5HKSCS", 950},
    {"CP950", 950},
    {"SJIS", 932},
    {"SHIFTJIS", 932},
    {"CP932", 932},
    {"EUCKR", 949},
    {"CP949", 949},
    {"UHC", 949},
    {"EUCJP", 20932},
    {"GB18030", 54936},
    {"TIS620", 874},
    {"ISO88591", 28591},
    {"ISO88592", 28592},
    {"ISO88595", 28595},
    {"ISO88597", 28597},
    {"ISO885915", 28605},
    {"KOI8R", 20866},
    {"KOI8U", 21866},
};

std::string Fold(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    folded += UpperAscii(c);
  }
  return folded;
}

}  // namespace

const Charset* FindCharset(unsigned code_page) {
  for (const Charset& c : kCharsets)
    if (c.code_page == code_page) return &c;
  return nullptr;
}

unsigned CodePageForCharsetName(std::string_view name) {
  const std::string folded = Fold(name);
  for (const Alias& a : kAliases)
    if (folded == a.folded) return a.code_page;
  for (const Charset& c : kCharsets)
    if (folded == Fold(c.name) || folded == Fold(c.iconv_name)) return c.code_page;
  return 0;
}

}  // namespace tarvolin::codepage
