/*
 * These tests check how a help file's contents (.hhc) and index (.hhk) files are chosen.
 * DefaultWindowFiles reads the window entries and their string table, matching a window name or
 * else taking the first entry, and it must give empty names on damaged data. PickSitemapFile
 * applies its rules in turn: the #SYSTEM name, the window's name, a lone file at the top, and then
 * the last one met if allowed. The last two tests run the same choice through ContentsReader on
 * files written by the tests' writer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/contents_reader.h"
#include "storage/reader_fixtures.h"
#include "storage/sitemap_files.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Overwrites four bytes at the given offset, low byte first; the string must already hold them.
// For example, 0xFFFFFFFF at 0 sets the first four bytes to 0xFF.
void PutU32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

using test::HelpWindow;
using test::WindowsFile;

// "SEARCH" finds "Search", so window names match case-insensitively. An empty or unknown name
// falls back to the first entry. A window given no topic yields an empty topic.
TEST(SitemapFilesTest, DefaultWindowIsTheNamedOneElseTheFirst) {
  const test::WindowsBytes bytes = WindowsFile(
      {{"main", "main.hhc", "main.hhk", "html/start.htm"}, {"Search", "other.hhc", "other.hhk"}});
  const auto files = [&](const std::string& name) {
    const WindowFiles f = DefaultWindowFiles(Bytes(bytes.windows), Bytes(bytes.strings), name);
    return f.contents + "|" + f.index + "|" + f.topic;
  };
  EXPECT_EQ(files("SEARCH"), "other.hhc|other.hhk|");
  EXPECT_EQ(files("main"), "main.hhc|main.hhk|html/start.htm");
  EXPECT_EQ(files(""), "main.hhc|main.hhk|html/start.htm");
  EXPECT_EQ(files("no such window"), "main.hhc|main.hhk|html/start.htm");
  // An entry too short to hold the topic's offset still names its files.
  const test::WindowsBytes short_entry = WindowsFile({{"main", "a.hhc", "a.hhk", "a.htm"}}, 0x68);
  EXPECT_EQ(DefaultWindowFiles(Bytes(short_entry.windows), Bytes(short_entry.strings), "").topic,
            "");
}

TEST(SitemapFilesTest, DamagedWindowsGiveNoNames) {
  const test::WindowsBytes made = WindowsFile({{"main", "a.hhc", "a.hhk"}});
  const std::string& good = made.windows;
  const std::string& strings = made.strings;
  const struct {
    const char* what;
    std::string windows;
    std::string strings;
  } cases[] = {
      {"empty", "", strings},
      {"header cut short", good.substr(0, 6), strings},
      {"entry cut short", good.substr(0, 8 + 0x60), strings},
      {"entries too small to hold the names", WindowsFile({{"main", "a.hhc", ""}}, 0x20).windows,
       strings},
      {"offsets past the strings", good, "\0"s},
  };
  for (const auto& c : cases) {
    const WindowFiles f = DefaultWindowFiles(Bytes(c.windows), Bytes(c.strings), "main");
    // Joining the two names checks that both are empty.
    EXPECT_EQ(f.contents + f.index, "") << c.what;
  }
  // A count larger than the entries held stops at their end.
  std::string many = good;
  // The entry count at offset 0 is set to its maximum. Reading must stop at the end of the data,
  // and the unknown name "x" falls back to the first entry.
  PutU32(many, 0, 0xFFFFFFFFu);
  EXPECT_EQ(DefaultWindowFiles(Bytes(many), Bytes(strings), "x").contents, "a.hhc");
}

// Each case sets which inputs are present and expects the first rule that yields an existing
// candidate. A #SYSTEM name matches in any letter case. One that names no candidate falls through
// to the window. The window name may carry a "name.chm::" prefix or backslashes. Without these, a
// single candidate at the top wins. Otherwise the last candidate is taken, but only when last_met
// is true.
TEST(SitemapFilesTest, RulesInTurn) {
  const std::vector<std::string> two_at_top = {"/Contents.hhc", "/Table of Contents.hhc"};
  const std::vector<std::string> one_at_top = {"/doc/x.hhc", "/Top.hhc", "/doc/y.hhc"};
  const std::vector<std::string> none_at_top = {"/doc/x.hhc", "/doc/y.hhc"};
  const struct {
    const char* what;
    std::string system;
    std::string window;
    const std::vector<std::string>* candidates;
    bool last_met;
    std::string path;
    SitemapRule rule;
  } cases[] = {
      {"system, any letter case", "table of contents.HHC", "Contents.hhc", &two_at_top, true,
       "/Table of Contents.hhc", SitemapRule::kSystem},
      {"system names a missing file", "gone.hhc", "Contents.hhc", &two_at_top, true,
       "/Contents.hhc", SitemapRule::kWindow},
      {"window in the viewer's own form", "", "help.chm::/Contents.hhc", &two_at_top, true,
       "/Contents.hhc", SitemapRule::kWindow},
      {"window with a backslash path", "", "\\doc\\y.hhc", &none_at_top, true, "/doc/y.hhc",
       SitemapRule::kWindow},
      {"the only one at the top", "", "", &one_at_top, true, "/Top.hhc", SitemapRule::kLoneAtTop},
      {"two at the top: the last met", "", "", &two_at_top, true, "/Table of Contents.hhc",
       SitemapRule::kLastMet},
      {"none at the top: the last met", "", "", &none_at_top, true, "/doc/y.hhc",
       SitemapRule::kLastMet},
      {"none at the top, no last-met rule", "", "", &none_at_top, false, "", SitemapRule::kNone},
  };
  for (const auto& c : cases) {
    // Returns both the path and the rule, so a right path reached by the wrong rule still fails.
    const SitemapFile found = PickSitemapFile(c.system, c.window, *c.candidates, c.last_met);
    EXPECT_EQ(found.path, c.path) << c.what;
    EXPECT_EQ(found.rule, c.rule) << c.what;
  }
}

// Through the reader: the files that a help file's #SYSTEM and #WINDOWS name.
TEST(SitemapFilesTest, ReaderFindsTheFilesTheDefaultWindowNames) {
  test::TempDir dir;
  const test::WindowsBytes windows =
      WindowsFile({{"other", "Table of Contents.hhc", ""}, {"Main", "Contents.hhc", "Keys.hhk"}});
  const std::string path = test::WriteHelpFile(
      dir, "w.chm",
      {{"/#SYSTEM", test::SystemFile({{3, "T\0"s}, {5, "main\0"s}})},
       {"/#WINDOWS", windows.windows},
       {"/#STRINGS", windows.strings},
       {"/Contents.hhc", "<ul><li><object><param name=\"Name\" value=\"A\"></object></ul>"},
       {"/Table of Contents.hhc", ""},
       {"/Keys.hhk", "<ul></ul>"},
       {"/Other.hhk", "<ul></ul>"}});
  ContentsReader reader(path);
  EXPECT_EQ(reader.ContentsFile().path, "/Contents.hhc");
  EXPECT_EQ(reader.ContentsFile().rule, SitemapRule::kWindow);
  EXPECT_EQ(reader.KeywordFile().path, "/Keys.hhk");
  EXPECT_EQ(reader.KeywordFile().rule, SitemapRule::kWindow);
}

// Only top-level files count for the lone-file rule, so "/sub/more.hhk" does not stop "/index.hhk"
// being chosen by kLoneAtTop.
TEST(SitemapFilesTest, ReaderWithoutWindowsTakesTheLoneFilesAtTheTop) {
  test::TempDir dir;
  const std::string path = test::WriteHelpFile(dir, "n.chm",
                                               {{"/#SYSTEM", test::SystemFile({{3, "T\0"s}})},
                                                {"/index.hhk", "<ul></ul>"},
                                                {"/toc.hhc", ""},
                                                {"/sub/more.hhk", ""}});
  ContentsReader reader(path);
  EXPECT_EQ(reader.ContentsFile().path, "/toc.hhc");
  EXPECT_EQ(reader.KeywordFile().path, "/index.hhk");
  EXPECT_EQ(reader.KeywordFile().rule, SitemapRule::kLoneAtTop);
}

}  // namespace
}  // namespace tarvolin
