#include "app/job_paths.h"
#include "app/job_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/codepage_override.h"
#include "support/mapped_path.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;
using test::MapInternalPath;
using test::MappedPath;

struct DerivedCase {
  std::string output_dir;
  std::string help_file;
  std::string base_folder;
  std::string frameset_page;
};

TEST(JobPathsTest, DerivedPaths) {
  const DerivedCase cases[] = {
      {"/out", "/data/help.chm", "/out/help", "/out/help.html"},
      {"/out/", "/data/help.chm", "/out/help", "/out/help.html"},
      // Only one trailing separator is dropped.
      {"/out//", "help.chm", "/out//help", "/out//help.html"},
      {"/", "help.chm", "/help", "/help.html"},
      // An empty output folder is the current folder, not the root.
      {"", "/data/help.chm", "help", "help.html"},
      {"out", "manual.part1.chm", "out/manual.part1", "out/manual.part1.html"},
      {"out", "/data.v2/README", "out/README", "out/README.html"},
  };
  for (const DerivedCase& c : cases) {
    SCOPED_TRACE(c.output_dir + " | " + c.help_file);
    EXPECT_EQ(BaseFolder(c.output_dir, c.help_file), c.base_folder);
    EXPECT_EQ(FramesetPage(c.output_dir, c.help_file), c.frameset_page);
  }
}

TEST(JobPathsTest, FolderAndFileNameParts) {
  const std::pair<std::string, std::string> folders[] = {
      {"/data/help.chm", "/data"}, {"/help.chm", "/"}, {"help.chm", ""}, {"a/b/", "a/b"}};
  for (const auto& [path, folder] : folders) EXPECT_EQ(FolderPart(path), folder) << path;
  EXPECT_EQ(FileNamePart("/data/help.chm"), "help.chm");
  EXPECT_EQ(FileNamePart("help.chm"), "help.chm");
}

struct MapCase {
  std::string entry;
  std::string relative;  // the target below the base folder; empty when refused
};

TEST(JobPathsTest, MapsOrRefusesInternalPaths) {
  const MapCase cases[] = {
      {"\\html\\intro.htm", "html/intro.htm"},
      {"\\#SYSTEM", "#SYSTEM"},
      {"intro.htm", "intro.htm"},  // no leading backslash: one is put in front
      {"\\a b\\ c .htm", "a b/ c .htm"},
      {"\\..\\x.htm", ""},
      {"\\html\\..\\..\\x.htm", ""},
      {"\\.\\x.htm", ""},
      {"\\\\etc\\passwd", ""},  // absolute
      {"\\", ""},
      {"", ""},
      {"\\a\\\\b.htm", ""},
      {"\\a\\", ""},
      {"\\C:\\x.htm", ""},
      {"\\a\\d:x.htm", ""},
      {"\\a/b.htm", ""},
      {"\\/etc/passwd", ""},
      {std::string("\\a\0b.htm", 8), ""},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.entry);
    const MappedPath mapped = MapInternalPath("base", c.entry);
    if (c.relative.empty()) {
      EXPECT_TRUE(mapped.Refused());
      EXPECT_TRUE(mapped.target.empty());
    } else {
      EXPECT_FALSE(mapped.Refused()) << mapped.refusal;
      EXPECT_EQ(mapped.target, fs::path("base") / c.relative);
    }
    EXPECT_EQ(IsWritableInternalPath(c.entry), !c.relative.empty());
  }
}

TEST(JobPathsTest, BackslashAsTrailByteIsNoSeparatorInDoubleByteCodePage) {
  // 0x81 0x5C is one GBK character whose second byte is a backslash.
  const std::string entry = "\\dir\\a\x81\x5c.htm";
  {
    test::CodePageOverride gbk(936);
    EXPECT_EQ(SplitInternalPath(entry), (std::vector<std::string>{"dir", "a\x81\x5c.htm"}));
    EXPECT_EQ(BaseName("/x/\x81\x5c.chm"), "\x81\x5c");
    EXPECT_TRUE(IsWritableInternalPath("\\dir\\a\x81\x5c"));
  }
  test::CodePageOverride utf8(codepage::kUtf8);
  EXPECT_EQ(SplitInternalPath(entry).size(), 3u);
  EXPECT_FALSE(IsWritableInternalPath("\\dir\\a\x81\x5c"));  // ends in an empty name
}

// The job's order: refused entries first, then the content order given,
// except for entries that meet on disk, which come last in list order. The content order here is
// the list's backwards, so an entry's place in the result tells which rule placed it.
TEST(JobOrder, EntriesThatMeetOnDiskComeLastInListOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::size_t> last;  // the entries that meet, in list order
    std::size_t refused = 0;        // the first ones of the list are refused
  };
  for (const Case& c : {
           Case{"none meet", {"\\a.htm", "\\a.htm.bak", "\\ab\\c.htm", "\\b\\a"}, {}},
           Case{"one file, letters folded", {"\\A.htm", "\\b.htm", "\\a.HTM"}, {0, 2}},
           Case{"a file where a folder is needed", {"\\d", "\\D\\e\\f.htm", "\\d2\\g"}, {0, 1}},
           Case{"deeper", {"\\x\\y", "\\x\\y\\z.htm", "\\x\\w.htm"}, {0, 1}},
           Case{"a refused entry meets nothing", {"\\..", "\\..\\a.htm", "\\q"}, {}, 2},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> content;
    for (std::size_t i = c.files.size(); i-- > 0;) content.push_back(i);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < c.refused; ++i) expected.push_back(i);
    for (const std::size_t i : content)
      if (i >= c.refused && std::find(c.last.begin(), c.last.end(), i) == c.last.end())
        expected.push_back(i);
    expected.insert(expected.end(), c.last.begin(), c.last.end());
    std::size_t refused = 99;
    EXPECT_EQ(JobOrder(content, c.files, refused), expected);
    EXPECT_EQ(refused, c.refused);
  }
}

}  // namespace
}  // namespace tarvolin
