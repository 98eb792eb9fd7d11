// The keyword index script: every link, "See Also" and nesting of a keyword
// index kept.
#include "menu/keyword_script.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "menu/stored_names.h"
#include "platform/codepage.h"

namespace tarvolin {
namespace {

TEST(KeywordScript, KeepsEveryLinkSeeAlsoAndNesting) {
  const std::string hhk =
      "<UL><LI><OBJECT><param name=\"Name\" value=\"K\"><param name=\"Name\" value=\"T1\">"
      "<param name=\"Local\" value=\"HTML/A.htm\"><param name=\"Local\" value=\"b.htm#x\">"
      "</OBJECT><UL><LI><OBJECT><param name=\"Name\" value=\"sub\"><param name=\"Local\" "
      "value=\"c.htm\"></OBJECT></UL><LI><OBJECT><param name=\"Name\" value=\"S\">"
      "<param name=\"See Also\" value=\"K\"></OBJECT><LINK><LI><OBJECT><param name=\"Name\" "
      "value=\"q\\\"\"></OBJECT></UL>";
  const StoredNames names({"/html/a.htm", "/b.htm", "/c.htm"}, codepage::kUtf8);
  EXPECT_EQ(KeywordScript(hhk, &names, codepage::kUtf8),
            "dTree.receive(\"keywords\",[\n"
            "[-1,\"K\",\"\",\"T1\",\"html/a.htm\",[],\"b.htm#x\"],\n"
            "[0,\"sub\",\"\",\"sub\",\"c.htm\"],\n"
            "[-1,\"S\",\"K\"],\n"
            "[-1,\"q\\\\\",\"\"],\n"
            "]);\n");
  EXPECT_EQ(KeywordScript("", nullptr, codepage::kUtf8), "dTree.receive(\"keywords\",[\n]);\n");
  // An untitled page of a keyword with several gets the title recorded for
  // its link, as written in the file.
  const auto recorded = [](std::string_view link) {
    return link == "b.htm#x" ? std::string("Bee \"2\"") : std::string();
  };
  EXPECT_EQ(KeywordScript(hhk, &names, codepage::kUtf8, recorded),
            "dTree.receive(\"keywords\",[\n"
            "[-1,\"K\",\"\",\"T1\",\"html/a.htm\",[\"Bee \\\"2\\\"\"],\"b.htm#x\"],\n"
            "[0,\"sub\",\"\",\"sub\",\"c.htm\"],\n"
            "[-1,\"S\",\"K\"],\n"
            "[-1,\"q\\\\\",\"\"],\n"
            "]);\n");
}

}  // namespace
}  // namespace tarvolin
