// The reading copy's own parts: the default topic, its frameset page, and
// the links made for pages whose links differ in letter case from the
// stored files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/case_links.h"
#include "app/reading_copy.h"
#include "app/reading_frameset.h"
#include "storage/chm_reader.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

}  // namespace

void PrintTo(const CaseLink& link, std::ostream* out) {
  *out << "{" << link.folder << ", " << link.link << " -> " << link.target << "}";
}

namespace {

using namespace std::string_literals;
using test::Section;
using test::TempDir;
using test::WriteFileBytes;

TEST(ReadingCopyTest, TopicLinkNamesTheStoredFile) {
  const std::vector<std::string> files = {"\\html\\Intro.htm", "\\html\\intro.HTM", "\\a.htm",
                                          "\\Docs\\Start Here.htm"};
  const struct {
    const char* name;
    const char* link;
  } cases[] = {
      {"html/Intro.htm", "html/Intro.htm"},  // the same name before a folded one
      {"/html/intro.HTM", "html/intro.HTM"},
      {"HTML\\INTRO.htm", "html/Intro.htm"},  // the first that differs only in case
      {"A.HTM#part", "a.htm#part"},
      {"help.chm::/docs/start here.htm", "Docs/Start Here.htm"},
      {"missing.htm", ""},
      {"", ""},
      {"#only", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TopicLink(c.name, files), c.link) << c.name;
}

TEST(ReadingCopyTest, DefaultTopicFromSystemElseFromTheDefaultWindow) {
  const auto topic = [](const std::string& system_topic, const std::string& window_topic) {
    test::ChmWriter w;
    std::vector<std::pair<std::uint16_t, std::string>> records = {{3, "T\0"s}, {5, "main\0"s}};
    if (!system_topic.empty()) records.push_back({2, system_topic + '\0'});
    w.AddFile("/#SYSTEM", test::SystemFile(records), Section::Uncompressed);
    const test::WindowsBytes windows =
        test::WindowsFile({{"other", "", "", "b.htm"}, {"main", "", "", window_topic}});
    w.AddFile("/#WINDOWS", windows.windows, Section::Uncompressed);
    w.AddFile("/#STRINGS", windows.strings, Section::Uncompressed);
    w.AddFile("/html/A.htm", "<html>a</html>");
    w.AddFile("/b.htm", "<html>b</html>");
    TempDir dir;
    WriteFileBytes(dir / "t.chm", w.Build());
    ChmReader reader((dir / "t.chm").string());
    return FindDefaultTopic(reader);
  };
  EXPECT_EQ(topic("html/a.htm", "b.htm"), "html/A.htm");
  EXPECT_EQ(topic("", "html/a.htm"), "html/A.htm");
  EXPECT_EQ(topic("gone.htm", "b.htm"), "b.htm");
  EXPECT_EQ(topic("", ""), "");
}

TEST(ReadingCopyTest, FramesetOpensTheTopicBesideTheMenuThatShowsIt) {
  const std::string page = FormatReadingFrameset("A & <B>", "my help#1", "docs/Start Here.htm#x");
  EXPECT_NE(page.find("<TITLE>A &amp; &lt;B&gt;</TITLE>"), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"my%20help%231/___left.htm#topic=docs%2FStart%20Here.htm\""),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("name=body marginWidth=5 marginHeight=5 "
                      "src=\"my%20help%231/docs/Start%20Here.htm#x\""),
            std::string::npos)
      << page;
  // Without a topic the right frame starts empty and the menu as usual.
  const std::string plain = FormatReadingFrameset("T", "h", "");
  EXPECT_NE(plain.find("src=\"h/___left.htm\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("src=\"\""), std::string::npos) << plain;
}

TEST(ReadingCopyTest, PageLinksAreTheHrefAndSrcValues) {
  const std::string text =
      "<a HREF=\"A.htm\">x</a><img src='i/P.gif' data-src=\"no.gif\"><a href = b.htm>"
      "<link\nhref=\"s.css\"><p>src=\"text.htm\"</p>";
  const std::vector<std::string_view> links = PageLinks(text);
  EXPECT_EQ(links, (std::vector<std::string_view>{"A.htm", "i/P.gif", "b.htm", "s.css"}));
}

TEST(ReadingCopyTest, CaseLinksNameOnlyStoredFilesInsideTheCopy) {
  const std::vector<std::string> files = {"\\html\\page.htm",   "\\html\\icons\\copycode.gif",
                                          "\\html\\Other.htm",  "\\html\\twin.htm",
                                          "\\html\\TWIN.htm",   "\\top.htm",
                                          "\\html\\sub\\x.htm", "\\Sub",
                                          "\\sub\\y.htm"};
  const struct {
    const char* link;
    std::vector<CaseLink> expected;
  } cases[] = {
      {"icons/CopyCode.gif", {{"html/icons", "CopyCode.gif", "copycode.gif"}}},
      {"Icons/copycode.gif#x", {{"html", "Icons", "icons"}}},
      {"./ICONS/CopyCode.gif?v=1",
       {{"html", "ICONS", "icons"}, {"html/icons", "CopyCode.gif", "copycode.gif"}}},
      {"..\\TOP.htm", {{"", "TOP.htm", "top.htm"}}},
      {"other.htm", {{"html", "other.htm", "Other.htm"}}},
      {"Icons%2Fcopycode.gif", {{"html", "Icons", "icons"}}},
      {"Other.htm", {}},           // stored as it is
      {"Twin.htm", {}},            // two stored names differ only in case
      {"missing.htm", {}},         // no stored file
      {"Icons/missing.gif", {}},   // the folder alone is no reason
      {"../../top.htm", {}},       // above the base folder
      {"/html/other.htm", {}},     // absolute
      {"http://x/Other.htm", {}},  // a scheme
      {"ms-its:help.chm::/top.htm", {}},
      {"Icons", {}},  // a stored folder is no page
      {"SUB/X.htm", {{"html", "SUB", "sub"}, {"html/sub", "X.htm", "x.htm"}}},
      {"../Sub/y.htm", {}},  // "Sub" at the top is a stored file: no link in its place
  };
  for (const auto& c : cases) {
    CaseLinks links(files);
    links.AddPage("\\html\\page.htm", "<a href=\"" + std::string(c.link) + "\">");
    EXPECT_EQ(links.Links(), c.expected) << c.link;
  }
}

TEST(ReadingCopyTest, CaseLinksAreRelativeLinksMadeWhereNothingStands) {
  TempDir dir;
  const fs::path base = dir / "copy" / "help";
  WriteFileBytes(base / "html" / "icons" / "copycode.gif", "GIF");
  WriteFileBytes(base / "html" / "page.htm", "");
  WriteFileBytes(base / "html" / "Taken.gif", "not ours");
  WriteFileBytes(base / "html" / "taken.gif", "ours");
  CaseLinks links({"\\html\\page.htm", "\\html\\icons\\copycode.gif", "\\html\\taken.gif"});
  links.AddPage("\\html\\page.htm", "<img src=\"Icons/CopyCode.gif\"><img src=\"Taken.gif\">");
  EXPECT_EQ(links.Make(base.string()), 2u);
  EXPECT_EQ(fs::read_symlink(base / "html" / "Icons"), "icons");
  EXPECT_EQ(fs::read_symlink(base / "html" / "icons" / "CopyCode.gif"), "copycode.gif");
  EXPECT_EQ(test::ReadFileBytes(base / "html" / "Icons" / "CopyCode.gif"), "GIF");
  EXPECT_EQ(test::ReadFileBytes(base / "html" / "Taken.gif"), "not ours");
  // Made again over a copy that has them: nothing new.
  EXPECT_EQ(links.Make(base.string()), 0u);
  // A folder of the copy that is itself a link is not gone through.
  fs::remove_all(base / "html" / "icons");
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", base / "html" / "icons");
  fs::remove(base / "html" / "Icons");
  EXPECT_EQ(links.Make(base.string()), 1u) << "only the folder link, beside the stored name";
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
}  // namespace tarvolin
