#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

struct LineCase {
  std::vector<std::string> params;
  bool create_menu;
  std::string help_file;
  std::string target;
};

TEST(CommandLineTest, SwitchAndPositions) {
  const LineCase cases[] = {
      {{"/d/help.chm"}, false, "/d/help.chm", "/d"},
      {{"/d/help.chm", "/out"}, false, "/d/help.chm", "/out"},
      {{"-menu", "/d/help.chm", "/out"}, true, "/d/help.chm", "/out"},
      {{"-MENU", "/d/help.chm"}, true, "/d/help.chm", "/d"},
      {{"-MeNu", "/d/help.chm"}, true, "/d/help.chm", "/d"},
      // "/menu" is no switch: it is taken as the help file.
      {{"/menu", "/d/help.chm"}, false, "/menu", "/d/help.chm"},
      // The switch found second still moves the help file to parameter 2.
      {{"/d/help.chm", "-menu"}, true, "-menu", ""},
      {{"-menu"}, true, "", ""},
      {{"-menus", "/d/help.chm"}, false, "-menus", "/d/help.chm"},
      {{"--menu", "/d/help.chm"}, false, "--menu", "/d/help.chm"},
      // A bare file name names no folder: the current folder.
      {{"help.chm"}, false, "help.chm", ""},
      {{"/help.chm"}, false, "/help.chm", "/"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    const CommandLineRun run = ReadCommandLine(c.params);
    EXPECT_EQ(CheckMenuSwitch(c.params), c.create_menu);
    EXPECT_EQ(run.create_menu, c.create_menu);
    EXPECT_EQ(run.help_file, c.help_file);
    EXPECT_EQ(run.target, c.target);
  }
}

TEST(CommandLineTest, TargetCreatedWithParentsOrReplacedByHelpFileFolder) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "help.chm", "x");
  const std::string help = (dir / "help.chm").string();
  EXPECT_TRUE(HelpFileExists(help));
  EXPECT_FALSE(HelpFileExists(dir.path().string()));  // a folder does not count
  EXPECT_FALSE(HelpFileExists((dir / "missing.chm").string()));

  const std::string deep = (dir / "a" / "b" / "c").string();
  const TargetFolder made = PrepareTargetFolder(ReadCommandLine({help, deep}));
  EXPECT_EQ(made.folder, deep);
  EXPECT_EQ(made.warning, "");
  EXPECT_TRUE(fs::is_directory(deep));

  // Below a plain file no folder can be made: the help file's folder
  // serves, and the warning says what, why and where instead.
  const std::string impossible = (dir / "help.chm" / "sub").string();
  const TargetFolder fallback = PrepareTargetFolder(ReadCommandLine({"-menu", help, impossible}));
  EXPECT_EQ(fallback.folder, dir.path().string());
  EXPECT_EQ(fallback.warning, "cannot create the target folder \"" + impossible +
                                  "\" (Not a directory); writing into \"" + dir.path().string() +
                                  "\" instead");
  // A file standing where the folder should be; a bare help file name falls
  // back to the current folder.
  const TargetFolder in_the_way = PrepareTargetFolder(ReadCommandLine({"help.chm", help}));
  EXPECT_EQ(in_the_way.folder, "");
  EXPECT_EQ(in_the_way.warning,
            "cannot create the target folder \"" + help +
                "\" (Not a directory); writing into the current folder instead");
  EXPECT_EQ(PrepareTargetFolder(ReadCommandLine({"help.chm"})).folder, "");
}

struct IgnoredCase {
  std::vector<std::string> params;
  std::vector<std::string> ignored;
  std::string warning;
};

TEST(CommandLineTest, ParametersTheRunIgnoresAreNamed) {
  const IgnoredCase cases[] = {
      {{"-menu", "h.chm", "/out"}, {}, ""},
      {{"h.chm"}, {}, ""},
      {{"h.chm", "/out", "x"}, {"x"}, "ignoring the extra parameter \"x\""},
      {{"-menu", "h.chm", "/out", "x", "-y"},
       {"x", "-y"},
       "ignoring the extra parameters \"x\" \"-y\""},
      // The switch is used wherever it stands, and never ignored.
      {{"h.chm", "/out", "-menu"}, {"h.chm"}, "ignoring the extra parameter \"h.chm\""},
      {{"-menu", "h.chm", "/out", "-MENU"}, {}, ""},
  };
  for (const IgnoredCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    const CommandLineRun run = ReadCommandLine(c.params);
    EXPECT_EQ(run.ignored, c.ignored);
    EXPECT_EQ(IgnoredParametersWarning(run), c.warning);
  }
}

}  // namespace
}  // namespace tarvolin
