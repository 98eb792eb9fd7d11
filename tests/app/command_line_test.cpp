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
  EXPECT_EQ(PrepareTargetFolder(ReadCommandLine({help, deep})), deep);
  EXPECT_TRUE(fs::is_directory(deep));

  // Below a plain file no folder can be made: the help file's folder serves.
  const std::string impossible = (dir / "help.chm" / "sub").string();
  EXPECT_EQ(PrepareTargetFolder(ReadCommandLine({"-menu", help, impossible})),
            dir.path().string());
  EXPECT_EQ(PrepareTargetFolder(ReadCommandLine({"help.chm"})), "");
}

}  // namespace
}  // namespace tarvolin
