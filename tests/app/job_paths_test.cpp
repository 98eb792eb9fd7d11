#include "app/job_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/codepage_override.h"
#include "support/mapped_path.h"
#include "support/temp_dir.h"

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
  }
}

TEST(JobPathsTest, BackslashAsTrailByteIsNoSeparatorInDoubleByteCodePage) {
  // 0x81 0x5C is one GBK character whose second byte is a backslash.
  const std::string entry = "\\dir\\a\x81\x5c.htm";
  {
    test::CodePageOverride gbk(936);
    EXPECT_EQ(SplitInternalPath(entry), (std::vector<std::string>{"dir", "a\x81\x5c.htm"}));
    EXPECT_EQ(BaseName("/x/\x81\x5c.chm"), "\x81\x5c");
  }
  test::CodePageOverride utf8(codepage::kUtf8);
  EXPECT_EQ(SplitInternalPath(entry).size(), 3u);
}

TEST(JobPathsTest, SymbolicLinksLeadingOutAreCaught) {
  test::TempDir dir;
  const fs::path base = dir / "base";
  fs::create_directories(base / "real");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", base / "escape");
  fs::create_directory_symlink(base / "real", base / "inner");
  fs::create_symlink(dir / "outside" / "new.htm", base / "real" / "dangling.htm");

  EXPECT_EQ(CheckStaysInside(base, base / "real" / "a.htm"), "");
  EXPECT_EQ(CheckStaysInside(base, base / "new" / "deeper" / "a.htm"), "");
  EXPECT_EQ(CheckStaysInside(base, base / "inner" / "a.htm"), "");
  EXPECT_NE(CheckStaysInside(base, base / "escape" / "a.htm"), "");
  EXPECT_NE(CheckStaysInside(base, base / "escape" / "sub" / "a.htm"), "");
  EXPECT_NE(CheckStaysInside(base, base / "real" / "dangling.htm"), "");
  // The base folder itself may be reached through a link of the user's.
  fs::create_directory_symlink(base, dir / "link-to-base");
  EXPECT_EQ(CheckStaysInside(dir / "link-to-base", dir / "link-to-base" / "real" / "a.htm"), "");
}

}  // namespace
}  // namespace tarvolin
