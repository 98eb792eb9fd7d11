// Escaping for script string literals and for HTML text.
#include <gtest/gtest.h>

#include <string>

#include "menu/script_escape.h"
#include "platform/codepage.h"

namespace tarvolin {
namespace {

struct JsCase {
  unsigned code_page;
  std::string text;
  std::string escaped;
};

TEST(ScriptEscape, JsStringLiteral) {
  const JsCase cases[] = {
      {codepage::kUtf8, "plain text 123", "plain text 123"},
      {codepage::kUtf8, "", ""},
      {codepage::kUtf8, "a\"b", "a\\\"b"},
      {codepage::kUtf8, "a\\b", "a\\\\b"},
      {codepage::kUtf8, "\\\"", "\\\\\\\""},
      {codepage::kUtf8, "x</script>y", "x\\x3C/script>y"},
      {codepage::kUtf8, "<!--<script>", "\\x3C!--\\x3Cscript>"},
      {codepage::kUtf8, "1\r\n2\n", "1\\r\\n2\\n"},
      {codepage::kUtf8, "&amp; 'single' >", "&amp; 'single' >"},  // no HTML escaping
      {codepage::kUtf8, "表\\", "表\\\\"},
      // A GBK / Shift-JIS character whose second byte is a backslash stays whole.
      {936, "\x81\x5C\"", "\x81\x5C\\\""},
      {932, "\x95\x5C\\", "\x95\x5C\\\\"},
      // In a single-byte code page the same bytes are two characters.
      {1252, "\x81\x5C", "\x81\\\\"},
      // A lead byte before something that is no character in the code page
      // leaves the backslash on its own, so it is escaped.
      {949, "\x81\x5C\"", "\x81\\\\\\\""},
      // A lead byte at the end, or before a quote, does not swallow it.
      {936, "\x81\"", "\x81\\\""},
      {936, "a\x81", "a\x81"},
  };
  for (const JsCase& c : cases)
    EXPECT_EQ(EscapeJsString(c.text, c.code_page), c.escaped)
        << "code page " << c.code_page << ", text: " << c.text;
}

TEST(ScriptEscape, HtmlText) {
  EXPECT_EQ(EscapeHtmlText("A & B <i>\"C\"</i>"), "A &amp; B &lt;i&gt;&quot;C&quot;&lt;/i&gt;");
  EXPECT_EQ(EscapeHtmlText("\xB0\xEF\xD6\xFA plain"), "\xB0\xEF\xD6\xFA plain");
  EXPECT_EQ(EscapeHtmlText(""), "");
}

}  // namespace
}  // namespace tarvolin
