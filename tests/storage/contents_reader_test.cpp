#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"
#include "storage/its_storage.h"
#include "storage/reader_fixtures.h"
#include "support/codepage_override.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;
using test::FixturePath;
using test::FixtureSource;

std::string UpToZero(const std::string& text) { return text.substr(0, text.find('\0')); }

// The contents text as the menu step reads it.
std::string ContentsTextOf(ContentsReader& reader) {
  std::string converted;
  return std::string(reader.ContentsText(&converted));
}

TEST(ContentsReaderTest, ListsPagesByExtensionAndTakesTheNamedContentsFile) {
  ContentsReader reader(FixturePath("pages"));
  // d.htmx, e.shtml, f.txt and noext are passed over; the storage x.htm is
  // walked but not listed, and its plain stream takes no extension from it.
  const StringList expected = {"/a.htm", "/B.HTML", "/c.Htm", "/x.htm/inner.htm"};
  EXPECT_EQ(reader.Files(), expected);
  // /a.hhc comes first in walk order, /sub/b.hhc later: the one that the
  // system data name wins, and no contents file is listed as a page.
  EXPECT_EQ(reader.ContentsPath(), "/a.hhc");
  EXPECT_EQ(reader.GetTitle(), "Pages");
}

TEST(ContentsReaderTest, TextEndsAtTheFirstZeroByte) {
  ContentsReader reader(FixturePath("pages"));
  const std::string source = FixtureSource("pages", "sub/b.hhc");
  ASSERT_NE(source.find('\0'), std::string::npos);
  EXPECT_EQ(reader.ReadStreamText("/sub/b.hhc"), UpToZero(source));
  EXPECT_EQ(ContentsTextOf(reader), FixtureSource("pages", "a.hhc"));
  EXPECT_EQ(reader.ReadStreamText("/a.hhc"), FixtureSource("pages", "a.hhc"));
  EXPECT_EQ(reader.ReadStreamText("/x.htm/plain"), FixtureSource("pages", "x.htm/plain"));
}

TEST(ContentsReaderTest, ExtensionRulesForNamesACompilerWouldNotMake) {
  test::TempDir dir;
  const std::string path = test::WriteHelpFile(dir, "ext.chm",
                                               {{"/#SYSTEM", test::SystemFile({{3, "T\0"s}})},
                                                {"/g.htm:v", "colon after the full stop"},
                                                {"/h.HtMl", "mixed case"},
                                                {"/.htm", "only an extension"},
                                                {"/toc.HHC", ""}});
  ContentsReader reader(path);
  const StringList expected = {"/.htm", "/h.HtMl"};
  EXPECT_EQ(reader.Files(), expected);
  EXPECT_EQ(reader.ContentsPath(), "/toc.HHC");
  EXPECT_EQ(ContentsTextOf(reader), "");  // an empty contents file
}

TEST(ContentsReaderTest, ContentsFileIsReadAnewAtEveryCall) {
  test::TempDir dir;
  const auto copy = dir / "help.chm";
  std::filesystem::copy_file(FixturePath("pages"), copy);
  ContentsReader reader(copy.string());
  EXPECT_EQ(ContentsTextOf(reader), FixtureSource("pages", "a.hhc"));

  test::ChmWriter replacement;
  replacement.AddFile("/#SYSTEM", test::SystemFile({{3, "T\0"s}}), test::Section::Uncompressed);
  replacement.AddFile("/a.hhc", "<UL>replaced</UL>\0tail"s, test::Section::Uncompressed);
  test::WriteFileBytes(copy, replacement.Build());
  EXPECT_EQ(ContentsTextOf(reader), "<UL>replaced</UL>");
}

TEST(ContentsReaderTest, WithoutContentsFileTheTextIsEmptyAndTheFileUntouched) {
  test::TempDir dir;
  const auto copy = dir / "help.chm";
  std::filesystem::copy_file(FixturePath("nocontents"), copy);
  ContentsReader reader(copy.string());
  const StringList expected = {"/docs/second.htm", "/docs/third.html", "/start.htm"};
  EXPECT_EQ(reader.Files(), expected);
  EXPECT_EQ(reader.ContentsPath(), "");
  EXPECT_EQ(reader.GetTitle(), "");
  std::filesystem::remove(copy);
  EXPECT_EQ(ContentsTextOf(reader), "");
}

TEST(ContentsReaderTest, CjkContentsComeOutInTheSystemCodePage) {
  const std::string gbk_source = FixtureSource("cjk", "目录.hhc");
  {
    test::CodePageOverride utf8(codepage::kUtf8);
    ContentsReader reader(FixturePath("cjk"));
    const StringList expected = {"/文档/第二章/附录.htm", "/文档/说明.htm", "/第一章.htm"};
    EXPECT_EQ(reader.Files(), expected);
    EXPECT_EQ(reader.ContentsPath(), "/目录.hhc");
    const std::string text = ContentsTextOf(reader);
    EXPECT_EQ(text, codepage::Convert(gbk_source, 936, codepage::kUtf8));
    EXPECT_NE(text.find("<param name=\"Name\" value=\"第一章\">"), std::string::npos);
  }
  {
    test::CodePageOverride gbk(936);
    ContentsReader reader(FixturePath("cjk"));
    EXPECT_EQ(reader.ContentsPath(), codepage::Convert("/目录.hhc", codepage::kUtf8, 936));
    EXPECT_EQ(ContentsTextOf(reader), gbk_source);  // same code page: bytes untouched
  }
}

// Pages are listed with slashes between the names, whatever bytes the names
// hold: a literal backslash, or the trail byte of a double-byte character in
// code page 932, is part of its name, so the job's backslash-joined paths are
// no guide to the joints.
TEST(ContentsReaderTest, ListsPagesWithSlashesBetweenTheNamesWhateverTheyHold) {
  test::TempDir dir;
  const std::string odd =
      test::WriteHelpFile(dir, "odd.chm",
                          {{"/#SYSTEM", test::SystemFile({{3, "T\0"s}})},
                           {"/a\\b.htm", "literal backslash"},
                           {"/dir\\x/c.htm", "in a folder with one"},
                           {"/dir\\x/toc.hhc", ""},
                           {"/\xE8\xA1\xA8/\xE8\xA1\xA8.htm", "U+8868, 0x95 0x5C in 932"},
                           {"/plain/k.hhk", ""}});
  const std::pair<unsigned, std::string> cases[] = {
      {codepage::kUtf8, "\xE8\xA1\xA8"}, {932, "\x95\x5C"}, {1252, "?"}};
  for (const auto& [code_page, cjk] : cases) {
    SCOPED_TRACE(code_page);
    test::CodePageOverride system(code_page);
    ChmReader walked(odd);
    for (const ContentsReader& reader : {ContentsReader(odd), ContentsReader(walked)}) {
      EXPECT_EQ(reader.Files(),
                (StringList{"/a\\b.htm", "/dir\\x/c.htm", "/" + cjk + "/" + cjk + ".htm"}));
      EXPECT_EQ(reader.ContentsFile().path, "/dir\\x/toc.hhc");
      EXPECT_EQ(reader.ContentsFile().rule, SitemapRule::kLastMet);
      // Not at the top, not named: no keyword index.
      EXPECT_EQ(reader.KeywordFile().rule, SitemapRule::kNone);
      EXPECT_EQ(reader.GetTitle(), "T");
    }
  }
}

}  // namespace
}  // namespace tarvolin
