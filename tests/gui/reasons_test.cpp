// The window says what happened and why: files that could not be written
// (a read-only or a full disk), a help file that cannot be read, a menu page
// that cannot be opened, a job stopped by closing the window; and the
// shortcuts and values a keyboard user needs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/decode_job.h"
#include "app/job_messages.h"
#include "gui/elided_label.h"
#include "gui/folder_edit.h"
#include "gui/qt_text.h"
#include "gui/window_host.h"
#include "gui_test_util.h"
#include "platform/shell_open.h"
#include "storage/chm_reader.h"
#include "support/scratch_mount.h"

namespace tarvolin::test {
namespace {

namespace fs = std::filesystem;
using gui::FromUtf8;

QString Native(const fs::path& path) { return gui::FromSystem(path.string()); }

// Runs a job from the decode page into folder and waits for its end.
void RunJobInto(gui::MainWindow& window, const fs::path& folder, bool menu) {
  window.Widgets().encode.folder->SetText(Native(folder));
  window.Widgets().encode.create_menu->setChecked(menu);
  window.Actions().go->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
}

// --- Files that could not be written ---

TEST(ReasonsTest, AReadOnlyFolderIsTheReasonGivenWithAndWithoutTheMenu) {
  TempDir dir;
  std::string why_not;
  auto mount = ScratchMount::Make(dir / "ro", "size=64k", true, why_not);
  if (!mount) GTEST_SKIP() << why_not;
  const QString base = Native(dir / "ro" / "tarvolin-sample");
  const std::size_t total = ChmReader(SampleFile()).Files().size();

  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  RunJobInto(*f.window, dir / "ro", true);
  ASSERT_EQ(f.desktop.messages.size(), 1);
  EXPECT_EQ(f.desktop.messages[0], QStringLiteral("Error|Error|Can't build the contents menu!"));
  // The folder that could not be made, and why: not the next write's "no
  // such file".
  EXPECT_EQ(f.desktop.beneath[0],
            FromUtf8("原因：只读文件系统（无法创建文件夹 ") + base + FromUtf8("）"));
  EXPECT_TRUE(f.desktop.details[0].contains(base + QStringLiteral(": cannot create the folder")))
      << f.desktop.details[0].toStdString();
  EXPECT_TRUE(f.desktop.opened.empty());

  RunJobInto(*f.window, dir / "ro", false);
  ASSERT_EQ(f.desktop.messages.size(), 2);
  EXPECT_EQ(f.desktop.messages[1], FromUtf8("Information|完成.|保存为0 个文件\n未能保存") +
                                       QString::number(total) + FromUtf8(" 个文件"));
  // One cause for every file, then the names as before.
  const QStringList lines = f.desktop.beneath[1].split(QLatin1Char('\n'));
  EXPECT_EQ(lines[0], QString::number(total) +
                          FromUtf8(" 个文件未能保存：只读文件系统（无法创建文件夹 ") + base +
                          FromUtf8("）"));
  EXPECT_EQ(lines[1], QString());
  EXPECT_EQ(lines[2], gui::FromSystem(ChmReader(SampleFile()).Files()[0]));
  EXPECT_EQ(lines.size(), 2 + 10 + 1);  // ten names, then "..."
  EXPECT_EQ(f.desktop.details[1].count(QLatin1Char('\n')) + 1, static_cast<int>(total));
}

TEST(ReasonsTest, AFullDiskIsSaidOnceForAllTheFilesItStopped) {
  TempDir dir;
  std::string why_not;
  auto mount = ScratchMount::Make(dir / "full", "size=64k", false, why_not);
  if (!mount) GTEST_SKIP() << why_not;
  WriteManyPagesHelpFile((dir / "many.chm").string(), 100);  // a page takes 4 KiB of a tmpfs

  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile((dir / "many.chm").string()));
  RunJobInto(*f.window, dir / "full", false);
  ASSERT_EQ(f.desktop.messages.size(), 1);
  const QStringList summary = f.desktop.messages[0].split(QLatin1Char('\n'));
  ASSERT_EQ(summary.size(), 2) << f.desktop.messages[0].toStdString();
  const int failed = summary[1].mid(4).section(QLatin1Char(' '), 0, 0).toInt();  // 未能保存N
  EXPECT_GT(failed, 50);
  // Every failure has the one cause.
  EXPECT_TRUE(f.desktop.beneath[0].startsWith(QString::number(failed) +
                                              FromUtf8(" 个文件未能保存：磁盘已满\n")))
      << f.desktop.beneath[0].toStdString();
}

// A menu whose files failed is not opened as if it were whole; the box says
// where it is.
TEST(ReasonsTest, AMenuJobWithFailedFilesDoesNotOpenTheMenuAndSaysWhy) {
  TempDir dir;
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(ChmFile("hostile")));
  RunJobInto(*f.window, dir.path(), true);
  ASSERT_EQ(f.desktop.messages.size(), 1);
  EXPECT_TRUE(f.desktop.messages[0].endsWith(FromUtf8("\n未能保存1 个文件")))
      << f.desktop.messages[0].toStdString();
  const QString beneath = f.desktop.beneath[0];
  EXPECT_TRUE(beneath.startsWith(FromUtf8("1 个文件未能保存：")));
  EXPECT_TRUE(beneath.contains(QStringLiteral("\n\n\\..\\x.htm\n\n"))) << beneath.toStdString();
  EXPECT_TRUE(beneath.endsWith(FromUtf8("菜单未打开：有文件未能保存，菜单可能不全。\n菜单页：") +
                               Native(dir / "hostile.html")))
      << beneath.toStdString();
  EXPECT_TRUE(f.desktop.details[0].startsWith(QStringLiteral("\\..\\x.htm: ")));
  EXPECT_TRUE(f.desktop.opened.empty());
}

// --- Help files that cannot be read ---

TEST(ReasonsTest, AHelpFileThatCannotBeReadIsNamedWithItsReason) {
  TempDir dir;
  WriteFileBytes(dir / "empty.chm", "");
  WriteFileBytes(dir / "text.chm", "just some text, no help file\n");
  struct Case {
    fs::path file;
    QString reason;  // what the reason line contains
  };
  const Case cases[] = {
      {dir / "empty.chm", QStringLiteral("signature")},
      {dir / "text.chm", QStringLiteral("signature")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    WindowFixture f;
    EXPECT_FALSE(f.window->OpenChmFile(c.file.string()));
    ASSERT_EQ(f.desktop.messages,
              QStringList{QStringLiteral("Error|Error!|Can't read CHM format.")});
    const QStringList lines = f.desktop.beneath[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], FromUtf8("文件：") + Native(c.file));
    EXPECT_TRUE(lines[1].startsWith(FromUtf8("原因：")));
    EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
  }
}

// Started with a help file that is not there, the window says so as well
// as standard error, with --open and as a decode run.
TEST(ReasonsTest, AMissingHelpFileNamedAtStartShowsTheBox) {
  const std::string missing = "/no/such/help.chm";
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "--open" : "decode run");
    RecordingDesktop desktop;
    gui::MainWindow window(open ? std::vector<std::string>{} : std::vector<std::string>{missing},
                           desktop.Make());
    if (open) window.OpenAtStart(missing);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return !desktop.messages.isEmpty(); }, 5000));
    EXPECT_EQ(desktop.messages, QStringList{QStringLiteral("Error|Error!|Can't read CHM format.")});
    EXPECT_EQ(desktop.beneath[0], FromUtf8("文件：/no/such/help.chm\n原因：文件不存在"));
    EXPECT_FALSE(window.HasReader());
  }
}

// --- The menu page that cannot be opened ---

TEST(ReasonsTest, AMenuPageThatCannotBeOpenedIsNamedSoThatItCanBeOpenedByHand) {
  TempDir dir;
  WindowFixture f;
  f.desktop.document_failure = QStringLiteral("xdg-open is not installed");
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  RunJobInto(*f.window, dir.path(), true);
  ASSERT_EQ(f.desktop.messages.size(), 2);
  EXPECT_TRUE(f.desktop.messages[0].startsWith(FromUtf8("Information|完成.|")));
  EXPECT_EQ(f.desktop.messages[1],
            FromUtf8("Error|Tarvolin|无法打开菜单页：xdg-open is not installed\n请手动打开：") +
                Native(dir / "tarvolin-sample.html"));
}

// The system's opener, missing or failing, as the window learns it.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path) {
    if (const char* old = std::getenv("PATH")) saved_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(ReasonsTest, TheOpenerSaysWhetherItCouldOpen) {
  TempDir dir;
  fs::create_directories(dir / "none");
  struct Case {
    const char* script;  // the fake opener's body; null: none installed
    std::string said;
  };
  const Case cases[] = {
      {nullptr, "xdg-open is not installed"},
      {"exit 4", "xdg-open ended with status 4"},
      {"exit 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    fs::path bin = dir / "none";
    if (c.script != nullptr) {
      bin = dir / ("bin" + std::to_string(&c - cases));
      fs::create_directories(bin);
      WriteFileBytes(bin / "xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    PathOverride path(bin.string());
    ShellOpening opening = ShellOpenWatched((dir / "page.html").string());
    EXPECT_EQ(opening.ended < 0, c.script == nullptr);
    EXPECT_EQ(FinishShellOpen(opening), c.said);
  }
}

// --- Closing the window during a job started from it ---

TEST(ReasonsTest, ClosingDuringAJobAsksFirstAndStopsAfterTheCurrentFile) {
  TempDir dir;
  const std::string help = WriteManyPagesHelpFile((dir / "many.chm").string(), 20000);
  const std::size_t total = ChmReader(help).Files().size();
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "yes" : "no");
    const fs::path out = dir / (stop ? "yes" : "no");
    WindowFixture f;
    f.desktop.confirm_answer = stop;
    ASSERT_TRUE(f.window->OpenChmFile(help));
    f.window->Widgets().encode.folder->SetText(Native(out));
    f.window->Widgets().encode.create_menu->setChecked(false);
    f.window->Actions().go->trigger();
    ASSERT_TRUE(f.window->Busy());
    EXPECT_EQ(f.window->close(), stop);
    EXPECT_EQ(f.desktop.questions, 1);
    if (!stop) {
      // The job goes on to its end and says so.
      ASSERT_TRUE(WaitUntil([&] { return !f.window->Busy(); }));
      EXPECT_EQ(f.desktop.messages.size(), 1);
      EXPECT_EQ(f.window->EndStatus(0), 0);
      continue;
    }
    // As a command-line run that is closed: it stops, and fails.
    EXPECT_EQ(f.window->EndStatus(0), 1);
    const DecodeJob* job = f.window->Host().LastJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Outcome(), JobOutcome::kCancelled);
    EXPECT_LT(job->Written(), total);
    EXPECT_TRUE(f.desktop.messages.isEmpty());
  }
}

// The job ends while the real question box is open: the question closes by
// itself, the window stays, and the job's end is shown once.
TEST(ReasonsTest, AJobThatEndsWhileTheStopQuestionIsOpenWithdrawsIt) {
  TempDir dir;
  const std::string help = WriteManyPagesHelpFile((dir / "some.chm").string(), 3000);
  WindowFixture f;
  const gui::Desktop system = gui::Desktop::System();
  bool asked = false;
  f.desktop.confirm_with = [&](QWidget* parent, const QString& question) {
    asked = true;
    // Never answered here: a question left open past the job's end fails
    // the test instead of hanging it.
    QTimer::singleShot(60000, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    return system.confirm(parent, question);
  };
  ASSERT_TRUE(f.window->OpenChmFile(help));
  f.window->Widgets().encode.folder->SetText(Native(dir / "out"));
  f.window->Widgets().encode.create_menu->setChecked(false);
  f.window->Actions().go->trigger();
  ASSERT_TRUE(f.window->Busy());
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(f.window->close());
  EXPECT_LT(clock.elapsed(), 50000) << "the question stayed open after the job's end";
  EXPECT_TRUE(asked);
  EXPECT_FALSE(f.window->Busy());
  EXPECT_EQ(f.desktop.messages.size(), 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(f.window->EndStatus(0), 0);
}

// --- The keyboard ---

TEST(ReasonsTest, ShortcutsAreNamedInTooltipsAndValuesCopyFromTheKeyboard) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  const auto& w = window.Widgets();
  EXPECT_TRUE(w.open.open->toolTip().contains(QStringLiteral("Ctrl+O")));
  EXPECT_TRUE(w.pages->tabToolTip(w.pages->indexOf(w.about.page)).contains(QStringLiteral("F1")));
  // An empty value takes no focus; a value does, and Ctrl+C copies it whole.
  EXPECT_EQ(w.open.name->focusPolicy(), Qt::NoFocus);
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(window.OpenChmFile(SampleFile()));
  w.pages->setCurrentWidget(w.open.page);
  for (gui::ElidedLabel* value : {w.open.name, w.open.title, w.open.size, w.open.count}) {
    SCOPED_TRACE(value->objectName().toStdString());
    EXPECT_NE(value->focusPolicy() & Qt::TabFocus, 0);
    value->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->clear();
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), value->FullText());
  }
}

// --- Qt's file dialog ---

// Its size, type and date columns show whole, whatever the language of
// the interface makes of them.
TEST(ReasonsTest, TheOpenDialogsColumnsShowWhole) {
  TempDir dir;
  WriteFileBytes(dir / "a help file with a long name.chm", std::string(10700, 'x'));
  fs::copy_file(SampleFile(), dir / "b.chm");
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  gui::ConfigureOpenDialog(dialog);
  dialog.setDirectory(Native(dir.path()));
  dialog.show();
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return view->model()->rowCount(view->rootIndex()) == 2; }, 10000));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QAbstractItemView* items = view;
  for (int column = 1; column <= 3; ++column) {
    SCOPED_TRACE(column);
    EXPECT_GE(view->header()->sectionSize(column), items->sizeHintForColumn(column));
  }
  dialog.close();
}

}  // namespace
}  // namespace tarvolin::test
