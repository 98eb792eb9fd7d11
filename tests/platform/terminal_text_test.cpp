/*
 * Tests that EscapeForTerminal writes control bytes as \xHH escapes while keeping bytes that the
 * current code page reads as text, and that UnescapeTerminalText turns those escapes back into the
 * original bytes. Each case sets its own code page through CodePageOverride, so the same byte can
 * stay in one code page and be escaped in another. EscapeLinesForTerminal is checked for keeping
 * line feeds unescaped.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/codepage_override.h"

namespace tarvolin::cli {
namespace {

// One round trip: text escaped under code_page must give shown, and unescaping shown must give
// text back.
struct EscapeCase {
  const char* what;
  unsigned code_page;
  std::string text;
  std::string shown;
};

TEST(TerminalTextTest, ControlCharactersShownEscapedAndReadBack) {
  using namespace std::string_literals;
  const EscapeCase cases[] = {
      {"plain text and CJK stay", codepage::kUtf8, "Help 帮助 (v2) \\ / ~",
       "Help 帮助 (v2) \\ / ~"},
      {"clear screen, window title", codepage::kUtf8, "\x1B[2J\x1B]0;owned\x07",
       "\\x1B[2J\\x1B]0;owned\\x07"},
      {"tab, line feed, carriage return, NUL, DEL", codepage::kUtf8, "a\tb\nc\rd\0e\x7F"s,
       "a\\x09b\\x0Ac\\x0Dd\\x00e\\x7F"},
      {"C1 control sequence introducer (U+009B)", codepage::kUtf8,
       "\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},
      {"U+00A0 and beyond are text", codepage::kUtf8, "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
      {"a byte that starts no character", codepage::kUtf8,
       "a\x9B"
       "b\xFF",
       "a\\x9Bb\\xFF"},
      {"a character cut short", codepage::kUtf8, "x\xE5\xB8", "x\\xE5\\xB8"},
      {"an overlong form of ESC", codepage::kUtf8, "\xC0\x9B", "\\xC0\\x9B"},
      {"a surrogate", codepage::kUtf8, "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"GBK text with bytes 0x80-0x9F stays", 936, "\xB0\xEF\x81\x40\x9B\x5C",
       "\xB0\xEF\x81\x40\x9B\x5C"},
      {"GBK: ESC is escaped", 936, "\xB0\xEF\x1B[2J", "\xB0\xEF\\x1B[2J"},
      {"ISO 8859-1: C1 bytes escaped, letters stay", 28591,
       "\x9B"
       "2J\xE9",
       "\\x9B2J\xE9"},
      {"Windows western: 0x80-0x9F are letters", 1252, "\x80\x9C\x1B", "\x80\x9C\\x1B"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built inside the loop, so each case's code page ends with its iteration.
    test::CodePageOverride code_page(c.code_page);
    EXPECT_EQ(EscapeForTerminal(c.text), c.shown);
    EXPECT_EQ(UnescapeTerminalText(c.shown), c.text);
  }
}

TEST(TerminalTextTest, OnlyWhatEscapingMakesIsReadBack) {
  // A backslash stays a backslash unless it starts the escape of a control
  // byte, so a written "\x41" or a cut escape is taken as it stands.
  EXPECT_EQ(UnescapeTerminalText("dir\\x41.htm"), "dir\\x41.htm");
  EXPECT_EQ(UnescapeTerminalText("a\\x1b[m"), "a\x1B[m");
  EXPECT_EQ(UnescapeTerminalText("end\\x1"), "end\\x1");
  // "\xG1" has no hex digit after the x and stays as written; of the two backslashes that follow,
  // the first stays and the second with "x07" becomes the byte 0x07.
  EXPECT_EQ(UnescapeTerminalText("\\xG1\\\\x07"), "\\xG1\\\x07");
}

TEST(TerminalTextTest, MessagesKeepTheirLineFeeds) {
  test::CodePageOverride code_page(codepage::kUtf8);
  // The bare line feed stays, while the carriage return before it is escaped.
  EXPECT_EQ(EscapeLinesForTerminal("Can't build\n\x1B[2Jname\r\n"),
            "Can't build\n\\x1B[2Jname\\x0D\n");
}

}  // namespace
}  // namespace tarvolin::cli
