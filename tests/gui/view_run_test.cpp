// "tarvolin --view": the reading copy made with a small progress window that
// shows only once the decode takes a while, reused at once the next time,
// and a help file that cannot be read told in the main window's box.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <string>

#include "gui/qt_text.h"
#include "gui/view_run.h"
#include "gui_test_util.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;
using gui::FromUtf8;
using gui::ViewRun;
using test::RecordingDesktop;
using test::TempDir;
using test::WaitUntil;

// The cache and config folders of the user, in a folder of the test.
class ViewHome {
 public:
  explicit ViewHome(const TempDir& dir) {
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
      ::setenv(name, (dir / name).c_str(), 1);
    }
  }
  ~ViewHome() {
    for (const auto& [name, value, set] : saved_) {
      if (set)
        ::setenv(name.c_str(), value.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST(ViewRunTest, ShowsItsWindowOnlyAfterAMomentThenOpensTheCopyAndNextTimeOpensItAtOnce) {
  TempDir dir;
  const ViewHome home(dir);
  const std::string help = test::WriteManyPagesHelpFile((dir / "many.chm").string(), 20000);
  RecordingDesktop desktop;
  {
    // A moment that no decode of 20,000 pages outruns, however fast the
    // machine: the window is not shown at once, and shows while decoding.
    ViewRun run(help, desktop.Make(), std::chrono::milliseconds(1));
    run.Start();
    ASSERT_NE(run.ProgressWindow(), nullptr);
    EXPECT_FALSE(run.ProgressWindow()->isVisible()) << "not before the moment has passed";
    // Still decoding once the moment has passed: the window is there.
    ASSERT_TRUE(WaitUntil([&] { return run.ProgressWindow()->isVisible() || run.Status(); }));
    EXPECT_FALSE(run.Status().has_value()) << "decoded before the window could show";
    ASSERT_TRUE(WaitUntil([&] { return run.Status().has_value(); }));
    EXPECT_EQ(*run.Status(), 0);
    EXPECT_FALSE(run.ProgressWindow()->isVisible());
  }
  EXPECT_TRUE(desktop.messages.isEmpty()) << desktop.messages.join('\n').toStdString();
  ASSERT_EQ(desktop.opened.size(), 1u);
  const fs::path page = desktop.opened[0].toLocalFile().toStdString();
  EXPECT_EQ(page.filename(), "___view.html");
  EXPECT_EQ(page.parent_path().parent_path(), dir / "XDG_CACHE_HOME" / "tarvolin" / "view");
  EXPECT_TRUE(fs::is_regular_file(page.parent_path() / "many" / "p19" / "f19999.htm"));

  ViewRun again(help, desktop.Make());
  again.Start();
  EXPECT_EQ(again.ProgressWindow(), nullptr) << "no decode, no window";
  ASSERT_EQ(desktop.opened.size(), 2u);
  EXPECT_EQ(desktop.opened[1], desktop.opened[0]);
  ASSERT_TRUE(WaitUntil([&] { return again.Status().has_value(); }));
  EXPECT_EQ(*again.Status(), 0);
}

TEST(ViewRunTest, AHelpFileThatCannotBeReadIsToldInTheBoxAndLeavesNoCopy) {
  TempDir dir;
  const ViewHome home(dir);
  test::WriteFileBytes(dir / "text.chm", "not a help file");
  const struct {
    std::string file;
    QString reason;  // the start of what the box says beneath
  } cases[] = {
      {(dir / "missing.chm").string(), FromUtf8("原因：文件不存在")},
      {(dir / "text.chm").string(),
       FromUtf8("原因：") + gui::FromSystem((dir / "text.chm").string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingDesktop desktop;
    ViewRun run(c.file, desktop.Make());
    run.Start();
    ASSERT_TRUE(run.Status().has_value());
    EXPECT_EQ(*run.Status(), 2);
    EXPECT_EQ(desktop.messages, QStringList{QStringLiteral("Error|Error!|Can't read CHM format.")});
    ASSERT_EQ(desktop.beneath.size(), 1);
    EXPECT_TRUE(desktop.beneath[0].startsWith(FromUtf8("文件：") + gui::FromSystem(c.file) + '\n' +
                                              c.reason))
        << desktop.beneath[0].toStdString();
    EXPECT_TRUE(desktop.opened.empty());
  }
  const fs::path cache = dir / "XDG_CACHE_HOME" / "tarvolin" / "view";
  if (fs::exists(cache)) {
    for (const auto& entry : fs::directory_iterator(cache))
      EXPECT_EQ(entry.path().extension(), ".lock") << entry.path();
  }
}

}  // namespace
}  // namespace tarvolin
