#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/charset_table.h"
#include "platform/codepage_native.h"
#include "support/codepage_override.h"

namespace tarvolin::codepage {
namespace {

struct ConversionCase {
  unsigned code_page;
  std::string bytes;  // in the code page
  std::string utf8;
};

TEST(CodePageTest, ConvertsBetweenCodePagesAndUtf8BothWays) {
  const ConversionCase cases[] = {
      {936, "\xD6\xD0\xCE\xC4", "中文"},
      {936, "\x95\x5C", "昞"},  // trail byte 0x5C, a backslash in ASCII
      {936, "\x80", "€"},       // Microsoft's table, not plain GBK
      {950, "\xA4\xA4\xA4\xE5", "中文"},
      {932, "\x93\xFA\x96\x7B", "日本"},
      {949, "\xC7\xD1", "한"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {1252, "Caf\xE9 \x80", "Café €"},
      {kUtf8, "plain ascii", "plain ascii"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " " + c.utf8);
    EXPECT_EQ(Convert(c.bytes, c.code_page, kUtf8), c.utf8);
    EXPECT_EQ(Convert(c.utf8, kUtf8, c.code_page), c.bytes);
    EXPECT_EQ(FromUtf16(ToUtf16(c.bytes, c.code_page), c.code_page), c.bytes);
  }
}

// Bytes that glibc's converter for a code page refuses and Windows maps
// (user-defined characters, undefined bytes) come out as on Windows, where
// the help file was made, and go back to the same bytes. Code pages that are
// missing here (437, 850, 866, KOI8, ISO-8859, 932, 1361, 54936, 20932) have
// nothing that glibc refuses and Windows maps, or nothing checked.
TEST(CodePageTest, BytesWindowsMapsAndTheConverterRefusesComeOutAsOnWindows) {
  const ConversionCase cases[] = {
      // GBK's user-defined areas: a contents link seen on a real help file,
      // then the first and last pair of each area.
      {936, "oa\xA7\x6Foeioeou.htm", "oa\uE735oeioeou.htm"},
      {936, "\xAA\xA1\xAF\xFE", "\uE000\uE233"},
      {936, "\xF8\xA1\xFE\xFE", "\uE234\uE4C5"},
      {936, "\xA1\x40\xA1\x7E\xA1\x80\xA7\xA0", "\uE4C6\uE504\uE505\uE765"},
      {936, "\xD6\xD0\xA2\x40\xCE\xC4", "中\uE526文"},
      {949, "\xC9\xA1\xC9\xFE\xFE\xA1\xFE\xFE", "\uE000\uE05D\uE05E\uE0BB"},
      {949, "a\x80\xFF", "a\u0080\uF8F7"},
      {950, "\xFA\x40\xFE\xFE", "\uE000\uE310"},
      {950, "\x8E\x40\xA0\xFE\x81\x40\x8D\xFE", "\uE311\uEEB7\uEEB8\uF6B0"},
      {950, "\x80\xFF", "\u0080\uF8F8"},
      {874, "\x81\xDB\xFF", "\u0081\uF8C1\uF8C8"},
      {1250, "\x81\x98", "\u0081\u0098"},
      {1251, "\xCF\x98", "П\u0098"},
      {1252, "Caf\xE9\x81\x9D", "Café\u0081\u009D"},
      {1253, "\x88\xAA\xD2\xFF", "\u0088\uF8F9\uF8FA\uF8FB"},
      {1254, "\x8E\x9E", "\u008E\u009E"},
      {1255, "\x8A\xCA\xD9\xFB\xFF", "\u008A\u05BA\uF88D\uF894\uF896"},
      {1257, "\x83\x9F\xA1\xA5", "\u0083\u009F\uF8FC\uF8FD"},
      {1258, "\x8A\x9E", "\u008A\u009E"},
      // What glibc maps already stays as it is.
      {932, "\xF0\x40\xF9\xFC", "\uE000\uE757"},
      {950, "\xC6\xA1", "\uF6B1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " " + c.utf8);
    EXPECT_EQ(Convert(c.bytes, c.code_page, kUtf8), c.utf8);
    EXPECT_EQ(Convert(c.utf8, kUtf8, c.code_page), c.bytes);
  }
  // Only what Windows maps: a pair just outside an area stays refused.
  EXPECT_EQ(Convert("\xA1\x7F", 936, kUtf8), "?\x7F");
  EXPECT_EQ(Convert("\xC9\x41", 949, kUtf8), "?A");
  EXPECT_EQ(Convert("\x80", 1252, kUtf8), "€");
  EXPECT_EQ(Convert("\u0080", kUtf8, 1252), "?");
}

TEST(CodePageTest, WhatCannotBeConvertedBecomesOneQuestionMarkEach) {
  struct Case {
    std::string text;
    unsigned from, to;
    std::string expected;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       936, kUtf8, "a?b"},                        // byte that starts no character
      {"ab\x81", 936, kUtf8, "ab?"},              // lead byte cut off by the end
      {"x中y", kUtf8, 1252, "x?y"},               // no such character in the target
      {"x\xF0\x9F\x98\x80y", kUtf8, 936, "x?y"},  // a surrogate pair is one character
      {"\xC0\xAF", kUtf8, 1252, "??"},            // overlong form
      {"\xED\xA0\x80", kUtf8, 1252, "???"},       // encoded surrogate
      {"\xE4\xB8", kUtf8, 1252, "??"},            // sequence cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Convert(c.text, c.from, c.to), c.expected);
  }
  EXPECT_EQ(FromUtf16(u"a\xD800"
                      "b",
                      kUtf8),
            "a?b");
  EXPECT_EQ(FromUtf16(u"a\xDC00", 936), "a?");
}

TEST(CodePageTest, SameCodePagesLeaveTheBytesUntouched) {
  const std::string invalid = "\xFF\xFE\x81 \x00 z";
  EXPECT_EQ(Convert(invalid, 936, 936), invalid);
  EXPECT_EQ(Convert(invalid, kUtf8, kUtf8), invalid);
}

TEST(CodePageTest, Utf16KeepsCharactersOutsideTheBasicPlane) {
  EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80", kUtf8), u"\U0001F600");
  EXPECT_EQ(FromUtf16(u"\U0001F600", kUtf8), "\xF0\x9F\x98\x80");
  // After and before ASCII, which is converted in one go.
  EXPECT_EQ(ToUtf16("ab\xF0\x9F\x98\x80"
                    "c",
                    kUtf8),
            u"ab\U0001F600c");
  EXPECT_EQ(FromUtf16(u"ab\U0001F600c", kUtf8),
            "ab\xF0\x9F\x98\x80"
            "c");
  EXPECT_EQ(ToUtf16("\xD6\xD0", 936), u"中");
}

TEST(CodePageTest, LocaleIdGivesItsWindowsCodePage) {
  const std::pair<std::uint32_t, unsigned> cases[] = {
      {0x0804, 936},  {0x1004, 936},  {0x0404, 950},  {0x0C04, 950},  {0x0411, 932},
      {0x0412, 949},  {0x0409, 1252}, {0x0407, 1252}, {0x0419, 1251}, {0x0422, 1251},
      {0x0405, 1250}, {0x0415, 1250}, {0x041A, 1250}, {0x081A, 1250}, {0x0C1A, 1251},
      {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255}, {0x0401, 1256}, {0x0426, 1257},
      {0x041E, 874},  {0x042A, 1258}, {0x0000, 1252}, {0x7FFF, 1252},
  };
  for (const auto& [lcid, code_page] : cases) {
    SCOPED_TRACE(lcid);
    EXPECT_EQ(CodePageForLocale(lcid), code_page);
  }
}

TEST(CodePageTest, CharsetNamesForPagesAndLocales) {
  EXPECT_EQ(CharsetName(kUtf8), "UTF-8");
  EXPECT_EQ(CharsetName(936), "GBK");
  EXPECT_EQ(CharsetName(1252), "windows-1252");
  const std::pair<const char*, unsigned> locale_names[] = {
      {"ANSI_X3.4-1968", kUtf8}, {"UTF-8", kUtf8}, {"utf8", kUtf8},
      {"GB2312", 936},           {"gbk", 936},     {"BIG5-HKSCS", 950},
      {"EUC-KR", 949},           {"SJIS", 932},    {"ISO-8859-15", 28605},
      {"KOI8-R", 20866},         {"CP1251", 1251}, {"no-such-set", 0},
  };
  for (const auto& [name, code_page] : locale_names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CodePageForCharsetName(name), code_page);
  }
}

TEST(CodePageTest, SystemCodePageFollowsTheOverrideAndTheCLocaleCountsAsUtf8) {
  const unsigned from_locale = SystemCodePage();
  {
    test::CodePageOverride gbk(936);
    EXPECT_EQ(SystemCodePage(), 936u);
  }
  EXPECT_EQ(SystemCodePage(), from_locale);

  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved ? saved : "";
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    setenv("LC_ALL", locale, 1);
    EXPECT_EQ(native::LocaleCodePage(), kUtf8) << locale;
  }
  if (saved)
    setenv("LC_ALL", saved_value.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST(CodePageTest, SplitsAtDelimitersThatAreNoTrailBytes) {
  struct Case {
    std::string text;
    unsigned code_page;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a\\b\\c", kUtf8, {"a", "b", "c"}},
      {"\\a\\\\b\\", kUtf8, {"", "a", "", "b", ""}},  // empty pieces stay
      {"", kUtf8, {""}},
      {"d\\a\x95\x5C.htm", 936, {"d", "a\x95\x5C.htm"}},  // 0x5C is a trail byte
      {"d\\a\x95\x5C.htm", kUtf8, {"d", "a\x95", ".htm"}},
      {"a\\\x81", 936, {"a", "\x81"}},  // a lead byte at the very end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.code_page));
    EXPECT_EQ(SplitAtDelimiter(c.text, '\\', c.code_page), c.pieces);
  }
}

TEST(CodePageTest, TrailByteOfADoubleByteCharacterIsNoDelimiter) {
  struct Case {
    std::string text;
    std::string delimiters;
    unsigned code_page;
    std::size_t expected;
  };
  constexpr auto npos = std::string::npos;
  const Case cases[] = {
      {"dir\\file", "\\", 936, 3},
      {"\x95\x5C", "\\", 936, npos},  // 昞: 0x5C is its trail byte
      {"a\\\x95\x5C"
       "b",
       "\\", 936, 1},
      {"\x95\x5C\\x", "\\", 936, 2},
      {"\x95\x5C", "\\", 932, npos},  // Shift-JIS 表 ends in 0x5C too
      {"\x95\x5C", "\\", 950, npos},
      {"\x95\x5C", "\\", kUtf8, 1},  // not a double-byte code page
      {"\x95\x5C", "\\", 1252, 1},
      {"a\\\x81", "\\", 936, 1},  // a lead byte at the very end
      {"\xD6\xD0.htm\\x:y", ".\\:", 936, 8},
      {"a.b.c", ".", 936, 3},
      {"", "\\", 936, npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.code_page));
    EXPECT_EQ(FindLastDelimiter(c.text, c.delimiters, c.code_page), c.expected);
  }
  EXPECT_TRUE(IsDoubleByte(936));
  EXPECT_FALSE(IsDoubleByte(kUtf8));
  EXPECT_TRUE(IsLeadByte(932, 0xE0));
  EXPECT_FALSE(IsLeadByte(932, 0xA0));  // a single-byte katakana in Shift-JIS
}

}  // namespace
}  // namespace tarvolin::codepage
