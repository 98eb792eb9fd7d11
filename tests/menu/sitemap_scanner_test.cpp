// The sitemap scanner: the tree that a contents text yields; and the flat
// page list used when there is no contents file.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/page_list.h"
#include "menu/sitemap_scanner.h"
#include "menu_test_util.h"
#include "platform/codepage.h"
#include "support/codepage_override.h"

namespace tarvolin {
namespace {

using test::CodePageOverride;
using test::Dump;

// Returns the dump of the root's children only, so the root's own text "R" never shows in an
// expected tree. An empty result means the scan added no item at all.
std::string Parse(const std::string& text) {
  MenuTree tree;
  MenuNode* root = tree.AddTopLevel("R");
  AddSitemapTree(text, tree, root);
  return Dump(*root);
}

// Builds an object with a Name param and then a Local param, both values pasted in unescaped
// between quotes. Object("B", "b.htm") dumps as "B=b.htm".
std::string Object(const std::string& name, const std::string& local) {
  return "<OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
         "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>";
}
// Makes a list item whose link is its name plus ".htm", so Item("a") dumps as "a=a.htm". It opens
// no list itself, so the caller's list tags set its level.
std::string Item(const std::string& name) { return "<LI>" + Object(name, name + ".htm"); }
// A list item whose object has a name, no link and no end tag.
std::string OpenGroup(const std::string& name) {
  // Starts with its own list start. Nothing follows the name param, so the next tag, or the end of
  // the text, decides whether the group becomes an item.
  return "<UL><LI><OBJECT><param name=\"Name\" value=\"" + name + "\">";
}

// The child list opens after Intro's object and before any list end, so Sub goes under Intro. The
// two list ends then climb back to the root.
TEST(SitemapScanner, WorkedExample) {
  const std::string text =
      "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Intro\"><param "
      "name=\"Local\" value=\"intro.htm\"></OBJECT><UL><LI><OBJECT type=\"text/sitemap\"><param "
      "name=\"Name\" value=\"Sub\"><param name=\"Local\" value=\"sub.htm\"></OBJECT></UL></UL>";
  // Pins the exact length of the literal, so any edit to the text stops the test here even if the
  // tree would still match.
  ASSERT_EQ(text.size(), 238u);
  EXPECT_EQ(Parse(text), "Intro=intro.htm{Sub=sub.htm}");
}

TEST(SitemapScanner, UsualLayout) {
  // One tag per line, a leading properties object outside any list, a group
  // item with a name and no link, and a child list after it.
  const std::string text =
      "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n"
      "<HTML><HEAD><meta name=\"GENERATOR\" content=\"x\"><!-- Sitemap 1.0 --></HEAD><BODY>\r\n"
      "<OBJECT type=\"text/site properties\">\r\n"
      "\t<param name=\"Window Styles\" value=\"0x800025\">\r\n"
      "</OBJECT>\r\n"
      "<UL>\r\n"
      "\t<LI> <OBJECT type=\"text/sitemap\">\r\n"
      "\t\t<param name=\"Name\" value=\"Chapter 1\">\r\n"
      "\t\t</OBJECT>\r\n"
      "\t<UL>\r\n"
      "\t\t<LI> <OBJECT type=\"text/sitemap\">\r\n"
      "\t\t\t<param name=\"Name\" value=\"Page 1\">\r\n"
      "\t\t\t<param name=\"Local\" value=\"html/p1.htm\">\r\n"
      "\t\t\t</OBJECT>\r\n"
      "\t</UL>\r\n"
      "\t<LI> <OBJECT type=\"text/sitemap\">\r\n"
      "\t\t<param name=\"Name\" value=\"Index\">\r\n"
      "\t\t<param name=\"Local\" value=\"index.htm\">\r\n"
      "\t\t</OBJECT>\r\n"
      "</UL>\r\n"
      "</BODY></HTML>\r\n";
  // The properties object stands before any list and gives no item. Chapter 1 has a name and no
  // link, so it dumps as "Chapter 1=" with Page 1 in braces. Index, after the child list's end, is
  // its sibling.
  EXPECT_EQ(Parse(text), "Chapter 1={Page 1=html/p1.htm},Index=index.htm");
}

// One table row. what names the rule in failure messages and, through RuleName, in the test name.
// tree is the expected Dump of the root's children, empty when no item is made.
struct Case {
  const char* what;
  std::string text;
  std::string tree;
};

// A row's rule as a test name: "empty text" becomes "empty_text".
std::string RuleName(const std::string& what) {
  std::string name;
  // The cast keeps bytes above 127 from reaching isalnum as negative values, for which its
  // behaviour is undefined. Each quote or '<' becomes its own underscore, so "a lone '<'" gives
  // "a_lone____".
  for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class SitemapCases : public testing::TestWithParam<Case> {};

TEST_P(SitemapCases, YieldsTree) {
  // The rule's text is streamed on failure, so a mismatch names the row as well as showing the two
  // trees.
  EXPECT_EQ(Parse(GetParam().text), GetParam().tree) << GetParam().what;
}

// GoogleTest needs every generated test name to be unique, so no two rows may have descriptions
// that RuleName maps to the same name.
INSTANTIATE_TEST_SUITE_P(
    Rules, SitemapCases,
    testing::Values(
        Case{"letter case of tags, attributes and names",
             "<ul><li><object><PARAM NAME=\"name\" VALUE=\"A\"><Param nAmE=\"LOCAL\" "
             "vAlUe=\"a.htm\"></object><uL><Li>" +
                 Object("B", "b.htm") + "</Ul></ul>",
             "A=a.htm{B=b.htm}"},
        Case{"blanks and line breaks around values",
             "<UL><LI><OBJECT><param name=\"  Name\r\n\" value=\"  Intro  \"><param name=\"Local\" "
             "value=\"\r\n\tintro.htm \"></OBJECT></UL>",
             "Intro=intro.htm"},
        Case{"blanks inside a value stay", "<UL><LI>" + Object("two  words", "a b.htm") + "</UL>",
             "two  words=a b.htm"},
        Case{"name without local gives an empty link",
             "<UL><LI><OBJECT><param name=\"Name\" value=\"G\"></OBJECT><UL>" + Item("a") +
                 "</UL></UL>",
             "G={a=a.htm}"},
        Case{"local without name at the start gives an empty text",
             "<UL><LI><OBJECT><param name=\"Local\" value=\"x.htm\"></OBJECT></UL>", "=x.htm"},
        Case{
            "local without name gives an empty text after a named item",
            "<UL>" + Item("a") + "<LI><OBJECT><param name=\"Local\" value=\"x.htm\"></OBJECT></UL>",
            "a=a.htm,=x.htm"},
        Case{"a descent forgets the name last read",
             "<UL>" + Item("a") +
                 "<UL><LI><OBJECT><param name=\"Local\" value=\"x.htm\"></OBJECT></UL></UL>",
             "a=a.htm{=x.htm}"},
        Case{"local before name reads right with no name read yet",
             "<UL><LI><OBJECT><param name=\"Local\" value=\"x.htm\"><param name=\"Name\" "
             "value=\"X\"></OBJECT></UL>",
             "X=x.htm"},
        Case{"local before name reads right after a named item",
             "<UL>" + Item("a") +
                 "<LI><OBJECT><param name=\"Local\" value=\"x.htm\"><param name=\"Name\" "
                 "value=\"X\"></OBJECT></UL>",
             "a=a.htm,X=x.htm"},
        Case{"a second name-and-link pair does not replace the first",
             "<UL><LI><OBJECT><param name=\"Name\" value=\"K\"><param name=\"Name\" value=\"T1\">"
             "<param name=\"Local\" value=\"t1.htm\"><param name=\"Name\" value=\"T2\">"
             "<param name=\"Local\" value=\"t2.htm\"></OBJECT>" +
                 Item("b") + "</UL>",
             "K=t1.htm,b=b.htm"},
        Case{"an object with neither name nor link gives an empty item",
             "<UL><LI><OBJECT><param name=\"ImageNumber\" value=\"1\"></OBJECT>" + Item("a") +
                 "</UL>",
             "=,a=a.htm"},
        Case{"two list starts before any item count as one",
             "<UL><UL>" + Item("a") + Item("b") + "</UL></UL>", "a=a.htm,b=b.htm"},
        Case{"two list starts after an item descend once",
             "<UL>" + Item("a") + "<UL><UL>" + Item("b") + "</UL></UL></UL>", "a=a.htm{b=b.htm}"},
        Case{"each child list in a list of its own",
             "<UL>" + Item("a") + "<UL>" + Item("a1") + "</UL><UL>" + Item("a2") +
                 "</UL></UL><UL>" + Item("b") + "<UL>" + Item("b1") + "</UL></UL>",
             "a=a.htm{a1=a1.htm,a2=a2.htm},b=b.htm{b1=b1.htm}"},
        Case{"a list after a closed list goes beside it",
             "<UL>" + Item("a") + "</UL><UL>" + Item("b") + "</UL>", "a=a.htm,b=b.htm"},
        Case{"two list starts after an item closed by two list ends",
             "<UL>" + Item("t") + "<UL><UL>" + Item("t1") + "</UL>" + Item("t2") + Item("t3") +
                 "</UL>" + Item("u") + "</UL>",
             "t=t.htm{t1=t1.htm,t2=t2.htm,t3=t3.htm},u=u.htm"},
        Case{"a list end climbs one list, not one item",
             "<UL>" + Item("a") + "<UL>" + Item("b") + "<UL>" + Item("c") + "</UL>" + Item("b2") +
                 "</UL>" + Item("a2") + "</UL>",
             "a=a.htm{b=b.htm{c=c.htm},b2=b2.htm},a2=a2.htm"},
        Case{"items outside any list stand under the root and take a list below them",
             Item("a") + "<UL>" + Item("a1") + "</UL>" + Item("b"), "a=a.htm{a1=a1.htm},b=b.htm"},
        Case{"list ends with no open list change nothing",
             "</UL></UL><UL>" + Item("a") + "<UL>" + Item("b") + "</UL>", "a=a.htm{b=b.htm}"},
        Case{"more list ends than starts stay at the root",
             "<UL>" + Item("a") + "<UL>" + Item("b") + "</UL></UL></UL></UL>" + Item("c"),
             "a=a.htm{b=b.htm},c=c.htm"},
        Case{"an item without object reads the next object at its level",
             "<UL>" + Item("a") + "<LI><UL>" + Item("b") + "</UL></UL>", "a=a.htm,b=b.htm"},
        Case{"a LINK tag in the head is no item",
             "<HEAD><LINK rel=\"x\"><OBJECT type=\"text/site properties\"><param name=\"Window "
             "Styles\" value=\"1\"></OBJECT></HEAD><UL>" +
                 Item("a") + "</UL>",
             "a=a.htm"},
        Case{"a LINK tag before the list changes nothing",
             "<LINK rel=\"x\"><UL>" + Item("a") + Item("b") + "</UL>", "a=a.htm,b=b.htm"},
        Case{"a list item tag ends its name at a blank, a slash or its end",
             "<UL><LI\t>" + Object("a", "a.htm") + "<LI/>" + Object("b", "b.htm") + "<li " +
                 Object("c", "c.htm") + "<LIX>" + Object("d", "d.htm") + "</UL>",
             "a=a.htm,b=b.htm,c=c.htm"},
        Case{"a blank after '<' defeats the tag test", "< UL>" + Item("a") + "< UL>" + Item("b"),
             "a=a.htm,b=b.htm"},
        Case{"a list end without its '>' at the very end",
             "<UL>" + Item("a") + "<UL>" + Item("b") + "</UL", "a=a.htm{b=b.htm}"},
        Case{"an object left open ends at the next list tag",
             "<UL><LI><OBJECT><param name=\"Name\" value=\"G\"><UL>" + Item("a") +
                 "</UL><LI><OBJECT><param name=\"Name\" value=\"H\"><LI>" + Object("b", "b.htm") +
                 "</UL>",
             "G={a=a.htm},H=,b=b.htm"},
        // A tag counts only when the text reaches one character past its
        // letters. Each pair below differs in that one character: the tag
        // ends the open group object before it, or the object runs to the
        // end of the text, where a name without a link gives no item.
        Case{"a list end with its '>' at the very end ends the object", OpenGroup("G") + "</UL>",
             "G="},
        Case{"a list end without its '>' at the very end is no tag", OpenGroup("G") + "</UL", ""},
        Case{"a list start with its '>' at the very end ends the object", OpenGroup("G") + "<UL>",
             "G="},
        Case{"a list start without its '>' at the very end is no tag", OpenGroup("G") + "<UL", ""},
        Case{"a list item with its '>' at the very end ends the object", OpenGroup("G") + "<LI>",
             "G="},
        Case{"a list item without its '>' at the very end is no tag", OpenGroup("G") + "<LI", ""},
        Case{"an object end at the very end ends the object", OpenGroup("G") + "</OBJECT>", "G="},
        Case{"an object end without its '>' at the very end is no end", OpenGroup("G") + "</OBJECT",
             ""},
        Case{"an object cut short by the end keeps a whole pair",
             "<UL><LI><OBJECT><param name=\"Name\" value=\"a\"><param name=\"Local\" "
             "value=\"a.htm\">",
             "a=a.htm"},
        Case{"a param without a closing '>' ends with the text",
             "<UL><LI><OBJECT><param name=\"Name\" value=\"a\"", ""},
        Case{"a missing quote gives an empty value",
             "<UL>" + Item("a") + "<LI><OBJECT><param name=\"Name\" value=x></OBJECT></UL>",
             "a=a.htm,="},
        Case{
            "a NUL in a link ends the link copy",
            "<UL><LI><OBJECT><param name=\"Name\" value=\"a\"><param name=\"Local\" value=\"x.htm" +
                std::string(1, '\0') + "#y\"></OBJECT>",
            "a=x.htm"},
        Case{"truncated tags at the very end", "<UL><LI><OBJECT><PARA", ""},
        Case{"a lone '<'", "<", ""}, Case{"empty text", "", ""}),
    [](const testing::TestParamInfo<Case>& info) { return RuleName(info.param.what); });

TEST(SitemapScanner, DeepNestingNeedsNoStack) {
  // A hostile contents file can nest lists as deep as its size allows; parse,
  // render and release must not recurse once per level.
  constexpr int kDepth = 100000;
  // Each level is a list start, an item tag and a name-and-link pair with no OBJECT tags around
  // it. That is 71 bytes per level, so the text is 7.1 million bytes and the tree should be one
  // chain of kDepth nodes.
  std::string text;
  for (int i = 0; i < kDepth; ++i)
    text += "<UL><LI><param name=\"Name\" value=\"n\"><param name=\"Local\" value=\"n.htm\">";
  MenuTree tree;
  MenuNode* root = tree.AddTopLevel("R");
  AddSitemapTree(text, tree, root);
  int depth = 0;
  // Walks down first children in a loop rather than by recursion, asserting one child at each
  // level. depth therefore counts the chain's length, and a second child or a flat list fails
  // here.
  for (const MenuNode* node = root; !node->Children().empty(); node = node->Children()[0].get()) {
    ASSERT_EQ(node->Children().size(), 1u);
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  // Rendering covers all 100000 levels too. The expected line places the deepest node at id 100000
  // with parent 99999, one id per level below the root.
  const std::string page = RenderMenuPage(tree, codepage::kUtf8);
  EXPECT_NE(page.find("d.add(100000,99999,\"n\",\"n.htm\");\r\n"), std::string::npos);
}

// AddPageList: one node per HTML or text page, in list order.
struct FileCase {
  // One stored name, passed alone to AddPageList.
  std::string entry;
  std::string node;  // "text=link", or empty when the entry is skipped
};

TEST(PageList, Rules) {
  CodePageOverride code_page(1252);
  // Code page 1252 has no double-byte characters, so every backslash is a separator. The extension
  // test ignores letter case, and a bare ".htm" still counts. The link drops a leading backslash
  // and one leading slash: "\\/a.htm" gives "a.htm", while "//a.htm" keeps "/a.htm". The text is
  // the link after its last backslash or colon, and any slash stays in it.
  const std::vector<FileCase> cases = {
      {"/a.htm", "a.htm=a.htm"},
      {"/b.HTML", "b.HTML=b.HTML"},
      {"/c.txt", "c.txt=c.txt"},
      {"/d.gif", ""},
      {"/noext", ""},
      {"/dir/page.html", "dir/page.html=dir/page.html"},
      {"\\dir\\page.htm", "page.htm=dir\\page.htm"},
      {"\\/a.htm", "a.htm=a.htm"},
      {"//a.htm", "/a.htm=/a.htm"},
      {"/help.files/readme", ""},  // a slash does not end the extension
      {"/x.htm\\y", ""},           // a backslash does
      {"/x.htm:y", ""},            // and so does a colon
      {"c:page.Htm", "page.Htm=c:page.Htm"},
      {"/.htm", ".htm=.htm"},
      {"", ""},
  };
  for (const FileCase& c : cases) {
    // Uses a fresh tree per entry, so each dump holds that entry's node alone, or nothing when the
    // entry is skipped.
    MenuTree tree;
    MenuNode* root = tree.AddTopLevel("R");
    AddPageList(tree, root, {c.entry});
    EXPECT_EQ(Dump(*root), c.node) << "entry: " << c.entry;
  }
}

TEST(PageList, KeepsOrderAndSkips) {
  CodePageOverride code_page(1252);
  MenuTree tree;
  MenuNode* root = tree.AddTopLevel("R");
  // The gif is dropped with no gap, and the other entries keep their order from the list.
  AddPageList(tree, root, {"/a.htm", "/b.HTML", "/c.txt", "/d.gif"});
  EXPECT_EQ(Dump(*root), "a.htm=a.htm,b.HTML=b.HTML,c.txt=c.txt");
}

TEST(PageList, DoubleByteBackslashIsNoSeparator) {
  // 0x81 0x5C is one GBK character whose second byte is a backslash.
  const std::string entry = "\\dir\\\x81\x5Cpage.htm";
  {
    CodePageOverride code_page(936);
    MenuTree tree;
    MenuNode* root = tree.AddTopLevel("R");
    AddPageList(tree, root, {entry});
    // In 936 the 0x5C after 0x81 is a trail byte, so the text starts after dir's backslash and
    // keeps the whole character.
    EXPECT_EQ(Dump(*root), "\x81\x5Cpage.htm=dir\\\x81\x5Cpage.htm");
  }
  {
    CodePageOverride code_page(1252);
    MenuTree tree;
    MenuNode* root = tree.AddTopLevel("R");
    AddPageList(tree, root, {entry});
    // In 1252 the same 0x5C is a separator, so the text is "page.htm". The link is the same in
    // both code pages; only the text differs.
    EXPECT_EQ(Dump(*root), "page.htm=dir\\\x81\x5Cpage.htm");
  }
}

}  // namespace
}  // namespace tarvolin
