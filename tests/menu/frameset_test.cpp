// The frameset page: its left frame finds the menu page whatever the help
// file is called.
#include "menu/frameset.h"

#include <gtest/gtest.h>

#include <string>

#include "support/codepage_override.h"

namespace tarvolin {
namespace {

using test::CodePageOverride;

TEST(Frameset, BaseNameBecomesOneUrlPathSegment) {
  CodePageOverride code_page(codepage::kUtf8);
  const std::pair<std::string, std::string> cases[] = {
      {"help", "help"},
      {"C#", "C%23"},      // would start a fragment
      {"a?b", "a%3Fb"},    // would start a query
      {"100%", "100%25"},  // would start an escape
      {"my help", "my%20help"},
      {"a&amp;b", "a%26amp;b"},  // would be an entity in the attribute
      {"say \"hi\"", "say%20%22hi%22"},
      {"c:x", "c%3Ax"},   // would be a scheme
      {"a\\b", "a%5Cb"},  // would split the name in a browser
      {"a/b", "a%2Fb"},
      {"<t>", "%3Ct%3E"},
      {"x-1_2.~(!$'*+,;=@)", "x-1_2.~(!$'*+,;=@)"},
      {"文档", "%E6%96%87%E6%A1%A3"},
      {"", ""},
  };
  for (const auto& [name, segment] : cases) EXPECT_EQ(UrlPathSegment(name), segment) << name;
}

TEST(Frameset, NonAsciiNamesAreEncodedAsUtf8) {
  CodePageOverride code_page(936);
  EXPECT_EQ(UrlPathSegment("\xCE\xC4\xB5\xB5"), "%E6%96%87%E6%A1%A3");  // 文档 in GBK
}

TEST(Frameset, WholePage) {
  CodePageOverride code_page(codepage::kUtf8);
  EXPECT_EQ(FormatFrameset("A & B", "C# guide"),
            "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
            "<TITLE>A &amp; B</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\"><FRAME name=left "
            "marginWidth=5 marginHeight=5 src=\"C%23%20guide/___left.htm\" ><FRAME name=body "
            "marginWidth=5 marginHeight=5 src=\"\" ></FRAMESET></HTML>");
}

}  // namespace
}  // namespace tarvolin
