// The window program driven through its real window, actions and widgets
// under the offscreen platform.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/decode_job.h"
#include "common/site_links.h"
#include "dark_palette.h"
#include "gui/banner_strip.h"
#include "gui/click_label.h"
#include "gui/desktop.h"
#include "gui/elided_label.h"
#include "gui/folder_edit.h"
#include "gui/pictures.h"
#include "gui/qt_text.h"
#include "gui/qt_translations.h"
#include "gui/window_host.h"
#include "gui_test_util.h"
#include "platform/number_format.h"
#include "storage/chm_reader.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin::test {
namespace {

namespace fs = std::filesystem;
using gui::FromUtf8;

// Counts regular files at any depth, so folders made along the way add nothing. The existence
// check comes first because a recursive directory iterator throws on a path that is not there; a
// folder the job never made therefore counts as zero.
std::size_t CountFiles(const fs::path& folder) {
  std::size_t count = 0;
  if (!fs::exists(folder)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) ++count;
  }
  return count;
}

// The enabled state of the five controls that the enabling rules govern. The tests compare it as
// one value, so the defaulted equality and the printer below make a failure show all five at once.
struct Enabled {
  bool open_file, go, open_folder, folder, folder_label;
  bool operator==(const Enabled&) const = default;
};

// UpdateActions runs first so that the state read is the one the window's current state calls for,
// not whatever was refreshed last. The fields are filled in the order open_file, go, open_folder,
// folder, folder_label, the same order the brace literals in the tests use.
Enabled EnabledOf(gui::MainWindow& window) {
  window.UpdateActions();
  const auto& actions = window.Actions();
  const auto& encode = window.Widgets().encode;
  return {actions.open_file->isEnabled(), actions.go->isEnabled(), actions.open_folder->isEnabled(),
          encode.folder->isEnabled(), encode.folder_label->isEnabled()};
}

// Lets GoogleTest print an Enabled in a failed EXPECT_EQ as named flags instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Enabled& e) {
  return out << "open_file=" << e.open_file << " go=" << e.go << " open_folder=" << e.open_folder
             << " folder=" << e.folder << " folder_label=" << e.folder_label;
}

// --- The window as built ---

// The application icon, drawn size by size when asked for, answers as an
// icon made of all its drawn sizes at once does: sizes, fitted sizes,
// pixmaps in every mode and state at normal and double density, painting.
TEST(PicturesTest, TheAppIconAnswersAsOneMadeOfItsDrawnSizes) {
  // The reference icon: one pixmap drawn at each listed side, all at ratio 1.0. AppIcon must
  // answer every question below exactly as this one does.
  QIcon made;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    made.addPixmap(gui::DrawPicture(gui::Picture::kAppIcon, QSize(side, side), 1.0));
  }
  const QIcon icon = gui::AppIcon();
  // The sizes cover several cases: smaller than the smallest drawn side (1x1), between drawn sides
  // (20, 31, 33, 100), exactly on one (16, 32, 64, 256), past the largest (300), and two that are
  // not square (20x40, 48x24), so that fitting to the aspect ratio is checked as well.
  const QSize sizes[] = {{1, 1},   {16, 16},   {20, 20},   {31, 31},   {32, 32}, {33, 33},
                         {64, 64}, {100, 100}, {256, 256}, {300, 300}, {20, 40}, {48, 24}};
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
    for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
      // Mode and state are printed as their enum numbers; the trace only has to tell the
      // iterations apart.
      SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(state));
      EXPECT_EQ(icon.availableSizes(mode, state), made.availableSizes(mode, state));
      for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        EXPECT_EQ(icon.actualSize(size, mode, state), made.actualSize(size, mode, state));
        // Ratio 2.0 asks for a high-density pixmap. For example, 32x32 at ratio 2.0 needs 64
        // device pixels, so the choice between drawn sizes changes with the ratio.
        for (const qreal ratio : {1.0, 2.0}) {
          const QPixmap ours = icon.pixmap(size, ratio, mode, state);
          const QPixmap theirs = made.pixmap(size, ratio, mode, state);
          EXPECT_EQ(ours.devicePixelRatio(), theirs.devicePixelRatio());
          // QPixmap has no equality operator, so both pixmaps are turned into images and compared
          // pixel by pixel.
          EXPECT_TRUE(ours.toImage() == theirs.toImage()) << "ratio " << ratio;
        }
      }
    }
  }
  // A 40x40 logical canvas for each ratio; at ratio 2.0 it is 80x80 device pixels.
  for (const qreal ratio : {1.0, 2.0}) {
    QImage ours(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    ours.setDevicePixelRatio(ratio);
    ours.fill(Qt::transparent);
    // Copied while still blank and transparent, so both canvases start out identical. The copy
    // detaches when it is first painted on.
    QImage theirs = ours;
    // The temporary painter ends at the semicolon. The first drawing is therefore finished before
    // the next painter opens on the same image, which keeps two painters from being active on one
    // device at once.
    QPainter(&ours).drawPixmap(0, 0, icon.pixmap(QSize(40, 40), ratio));
    {
      QPainter painter(&ours);
      // A 30-pixel square at offset (2, 3) is not one of the drawn sides, so the icon has to pick
      // a source pixmap and scale it.
      icon.paint(&painter, QRect(2, 3, 30, 30));
    }
    {
      QPainter painter(&theirs);
      painter.drawPixmap(0, 0, made.pixmap(QSize(40, 40), ratio));
    }
    {
      QPainter painter(&theirs);
      made.paint(&painter, QRect(2, 3, 30, 30));
    }
    // Both canvases went through the same two steps, so any difference comes from the icons alone.
    EXPECT_TRUE(ours == theirs) << "ratio " << ratio;
  }
}

TEST(MainWindowTest, HasItsSizeBorderPagesAndTexts) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  // Exact pixel sizes and geometries hold under the offscreen platform that the tests' main
  // selects. Equal minimum and maximum sizes make the window fixed, which is why the maximize
  // button is absent.
  EXPECT_EQ(window.size(), QSize(366, 234));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvolin"));
  const auto& w = window.Widgets();
  ASSERT_EQ(w.pages->count(), 3);
  // Tab and button texts are built with FromUtf8 because the source literals are UTF-8.
  EXPECT_EQ(w.pages->tabText(0), FromUtf8("打开文件"));
  EXPECT_EQ(w.pages->tabText(1), FromUtf8("解码"));
  EXPECT_EQ(w.pages->tabText(2), FromUtf8("关于"));
  EXPECT_EQ(w.pages->currentWidget(), w.open.page);
  EXPECT_EQ(w.pages->geometry(), QRect(0, 69, 366, 165));
  EXPECT_EQ(w.open.open->geometry(), QRect(16, 32, 75, 25));
  EXPECT_EQ(w.open.open->text(), FromUtf8("打开(&O)..."));
  EXPECT_EQ(w.open.info->title(), FromUtf8("文件信息"));
  EXPECT_EQ(w.encode.go->text(), FromUtf8("执行"));
  EXPECT_EQ(w.encode.open_folder->text(), FromUtf8("打开文件夹"));
  EXPECT_EQ(w.encode.progress->geometry(), QRect(112, 32, 233, 24));
  EXPECT_EQ(w.encode.progress->minimum(), 0);
  EXPECT_TRUE(w.encode.create_menu->isChecked());
  EXPECT_EQ(w.encode.create_menu->text(), FromUtf8("生成菜单"));
  // Before any help file is opened, the folder box is empty and every value label holds no text.
  EXPECT_TRUE(w.encode.folder->Text().isEmpty());
  EXPECT_EQ(w.about.usage->text(), FromUtf8("tarvolin [-menu] chm_文件 [目标路径] "));
  EXPECT_TRUE(w.about.usage->font().bold());
  for (gui::ElidedLabel* value : {w.open.name, w.open.title, w.open.size, w.open.count}) {
    EXPECT_TRUE(value->FullText().isEmpty());
  }
  // At start-up the open button has the focus, so Enter presses it (see the Enter test).
  EXPECT_EQ(window.focusWidget(), w.open.open);
  // The pictures, drawn when the window first showed, fill their labels.
  const QLabel* pictures[] = {w.top.logo, w.about.symbol, w.top.banner};
  // Each picture was drawn for its label's size: its device-independent size equals the label's
  // size exactly, so nothing is stretched or cut.
  for (const QLabel* picture : pictures) {
    SCOPED_TRACE(picture->objectName().toStdString());
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), picture->size());
  }
  EXPECT_FALSE(window.windowIcon().isNull());
}

TEST(MainWindowTest, EveryCaptionFitsItsLabel) {
  // A page's layout is final only once it has been shown. Each page is therefore made current in
  // turn, with events processed, before any label is measured.
  WindowFixture f;
  // Each page laid out as it is when shown.
  const auto& w = f.window->Widgets();
  for (QWidget* page : {w.open.page, w.encode.page, w.about.page}) {
    w.pages->setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  for (QLabel* label : f.window->findChildren<QLabel*>()) {
    // Empty labels are skipped, and so are word-wrapped ones, whose text may legitimately be wider
    // than one line of the label.
    if (label->text().isEmpty() || label->wordWrap()) continue;
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    // The caption's single-line width and height must fit inside the label itself.
    EXPECT_LE(metrics.horizontalAdvance(text), label->width()) << label->objectName().toStdString();
    EXPECT_LE(metrics.height(), label->height()) << label->objectName().toStdString();
    // Inside its parent.
    EXPECT_LE(label->geometry().right(), label->parentWidget()->width())
        << label->objectName().toStdString();
  }
}

TEST(MainWindowTest, TheOpenDialogOffersOnlyHelpFilesThatExist) {
  // The dialog is only configured here, never shown. ExistingFile means it can accept only a file
  // that is already there.
  QFileDialog dialog;
  gui::ConfigureOpenDialog(dialog);
  EXPECT_EQ(dialog.nameFilters(), QStringList{FromUtf8("HTML帮助(*.chm)")});
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
}

// --- Enabling rules in each state ---

TEST(MainWindowTest, NoHelpFileEnablesOnlyOpening) {
  WindowFixture f;
  // With nothing open the window is idle, so the progress timer does not run.
  EXPECT_FALSE(f.window->Host().ProgressTimerRunning());
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{true, false, false, false, false}));
  EXPECT_FALSE(f.window->HasReader());
}

TEST(MainWindowTest, OpenAndIdleEnablesGoAndFolder) {
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  // A help file open and no job running: every control is enabled.
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{true, true, true, true, true}));
}

TEST(MainWindowTest, BlankFolderDisablesOnlyOpenFolder) {
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  // A folder of blanks only counts as empty once trimmed. Go and the folder box stay enabled, but
  // Open Folder has nothing to open.
  f.window->Widgets().encode.folder->SetText(QStringLiteral(" \t "));
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{true, true, false, true, true}));
}

TEST(MainWindowTest, RunningJobDisablesGoFolderAndOpening) {
  TempDir dir;
  WindowFixture f;
  // The many-page file keeps the job running long enough to observe. The menu is switched off so
  // that only the help file's own files are written.
  ASSERT_TRUE(f.window->OpenChmFile(ChmFile("many")));
  f.window->Widgets().encode.folder->SetText(gui::FromSystem(dir.path().string()));
  f.window->Widgets().encode.create_menu->setChecked(false);
  f.window->Actions().go->trigger();
  // The job waits at its first hand-over until the event loop runs.
  EXPECT_TRUE(f.window->Busy());
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{false, false, false, false, false}));
  // Another help file cannot take the reader from under the job.
  EXPECT_FALSE(f.window->OpenChmFile(SampleFile()));
  EXPECT_EQ(f.window->Widgets().open.name->FullText(), QStringLiteral("many.chm"));
  ASSERT_TRUE(WaitUntil([&] { return !f.window->Busy(); }));
  // Once the job is done, the idle rules apply again and all five controls come back.
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{true, true, true, true, true}));
}

// --- OpenChmFile ---

TEST(MainWindowTest, OpeningAGoodFileFillsTheWindow) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  // The values shown are checked against a separate reader on the same file. The size is the
  // file's byte count on disk, and the progress bar spans the file list.
  ASSERT_TRUE(window.OpenChmFile(SampleFile()));
  const auto& w = window.Widgets();
  EXPECT_EQ(w.open.name->FullText(), QStringLiteral("tarvolin-sample.chm"));
  ChmReader reader(SampleFile());
  EXPECT_EQ(w.open.title->FullText(), gui::FromSystem(reader.GetTitle()));
  EXPECT_EQ(w.open.count->FullText(), QString::number(reader.Files().size()));
  EXPECT_EQ(w.open.size->FullText(), QString::number(fs::file_size(SampleFile())));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvolin - tarvolin-sample.chm"));
  EXPECT_EQ(w.encode.progress->maximum(), static_cast<int>(reader.Files().size()));
  EXPECT_EQ(w.encode.progress->value(), 0);
  // The output folder defaults to the folder the help file is in, and the window moves on to the
  // decode page.
  EXPECT_EQ(gui::ToSystem(w.encode.folder->Text()), fs::path(SampleFile()).parent_path().string());
  EXPECT_EQ(w.pages->currentWidget(), w.encode.page);
  EXPECT_TRUE(f.desktop.messages.isEmpty());
}

TEST(MainWindowTest, TheTitleIsTheCaptionOfTheLastFileAlone) {
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  // The second open replaces the caption rather than adding to it.
  ASSERT_TRUE(f.window->OpenChmFile(ChmFile("many")));
  EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Tarvolin - many.chm"));
  // No display name of the application, which the platform would add to
  // every title, the message boxes' included.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// A help file from the tests' writer with the given title.
std::string WriteTitledHelpFile(const fs::path& file, const std::string& title) {
  // The title goes into entry 3 of #SYSTEM with a terminating NUL. std::string(1, '\0') is needed
  // because a "\0" literal appended with + would add nothing, since it ends at its own first byte.
  ChmWriter writer;
  writer.AddFile("/#SYSTEM", SystemFile({{3, title + std::string(1, '\0')}}),
                 Section::Uncompressed);
  writer.AddFile("/a.htm", "<p>a</p>", Section::Uncompressed);
  WriteFileBytes(file, writer.Build());
  return file.string();
}

TEST(MainWindowTest, LongValuesAreElidedInTheMiddleAndCanBeCopiedWhole) {
  TempDir dir;
  // The title is padded with 120 x's and the name with a long run of CJK characters. Both are far
  // wider than their labels, so both must be elided.
  const std::string long_title = "Start of a title " + std::string(120, 'x') + " end of it";
  const std::string long_name = "很长的中文文件名" + std::string("一二三四五六七八九十") +
                                "一二三四五六七八九十一二三四五六七八九十结尾.chm";
  WindowFixture f;
  const auto& w = f.window->Widgets();
  struct Case {
    const char* what;
    std::string file;
    gui::ElidedLabel* label;
    QString whole;
  };
  // Each case writes its own file: one with the long title under a short name, one with a short
  // title under the long name.
  const Case cases[] = {
      {"title", WriteTitledHelpFile(dir / "t.chm", long_title), w.open.title,
       gui::FromSystem(long_title)},
      {"file name", WriteTitledHelpFile(dir / long_name, "T"), w.open.name,
       gui::FromSystem(long_name)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(f.window->OpenChmFile(c.file));
    gui::ElidedLabel& label = *c.label;
    EXPECT_EQ(label.FullText(), c.whole);
    const QString shown = label.text();
    // The elided text must fit the label's contents rectangle, not just the label's outer width.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    // Both ends stay readable; the middle gives way.
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(c.whole.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
    EXPECT_TRUE(c.whole.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1)));
    // The bounds keep at least three characters on each side of the ellipsis. For example, with a
    // shown text of size 20, the ellipsis may sit anywhere from index 3 to index 16, leaving 3 to
    // 16 characters after it.
    EXPECT_GE(shown.indexOf(QChar(0x2026)), 3);
    EXPECT_LE(shown.indexOf(QChar(0x2026)), shown.size() - 4);
    EXPECT_EQ(label.toolTip(), c.whole);
    // The clipboard is cleared first so that the text read back can only have come from the copy
    // action.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(label.actions().contains(&label.CopyAction()));
    // With the actions context menu policy, right-clicking the label offers its Copy action.
    EXPECT_EQ(label.contextMenuPolicy(), Qt::ActionsContextMenu);
    label.CopyAction().trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.whole);
  }
  // A value that fits is shown whole, with no tooltip.
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  // A value that fits is shown whole, so it needs no tooltip.
  EXPECT_EQ(w.open.name->text(), QStringLiteral("tarvolin-sample.chm"));
  EXPECT_TRUE(w.open.name->toolTip().isEmpty());
}

TEST(MainWindowTest, AMissingPathChangesNothing) {
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  // A path that does not exist and a path to a folder are both refused silently, with no message
  // box, and the file opened before stays in place.
  EXPECT_FALSE(f.window->OpenChmFile("/no/such/file.chm"));
  EXPECT_FALSE(f.window->OpenChmFile(std::string(TARVOLIN_TEST_DATA)));  // a folder
  EXPECT_TRUE(f.desktop.messages.isEmpty());
  EXPECT_TRUE(f.window->HasReader());
  EXPECT_EQ(f.window->Widgets().open.name->FullText(), QStringLiteral("tarvolin-sample.chm"));
}

TEST(MainWindowTest, ANonHelpFileAfterAGoodOneLeavesNoReader) {
  TempDir dir;
  const fs::path bad = dir / "notes.chm";
  WriteFileBytes(bad, "this is no help file");
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  const QString folder = f.window->Widgets().encode.folder->Text();
  // A file that is not a help file does raise an error box. It also drops the reader that was
  // open.
  EXPECT_FALSE(f.window->OpenChmFile(bad.string()));
  EXPECT_EQ(f.desktop.messages, QStringList{QStringLiteral("Error|Error!|Can't read CHM format.")});
  EXPECT_FALSE(f.window->HasReader());
  // With no reader the window falls back to the no-file rules, even though the labels still show
  // the earlier file.
  EXPECT_EQ(EnabledOf(*f.window), (Enabled{true, false, false, false, false}));
  // The labels, the caption and the folder still show the earlier file.
  EXPECT_EQ(f.window->Widgets().open.name->FullText(), QStringLiteral("tarvolin-sample.chm"));
  EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Tarvolin - tarvolin-sample.chm"));
  EXPECT_EQ(f.window->Widgets().encode.folder->Text(), folder);
  // No override cursor is left set by the failed open, so the pointer does not stay busy.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MainWindowTest, TheOpenActionOpensTheChosenFile) {
  WindowFixture f;
  f.desktop.help_file_to_choose = gui::FromSystem(SampleFile());
  // The click reaches the desktop's choose_help_file, which answers with help_file_to_choose.
  QTest::mouseClick(f.window->Widgets().open.open, Qt::LeftButton);
  EXPECT_TRUE(f.window->HasReader());
  // An empty answer stands for a cancelled dialog; the reader already open stays.
  f.desktop.help_file_to_choose.clear();  // cancelled: nothing changes
  f.window->Actions().open_file->trigger();
  EXPECT_TRUE(f.window->HasReader());
}

TEST(MainWindowTest, CtrlOOpensFromEveryPageInTheLastHelpFilesFolder) {
  TempDir dir;
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  // A shortcut reaches only an active window, so the test waits until the window is active before
  // sending keys.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto& w = window.Widgets();
  for (QWidget* page : {w.open.page, w.encode.page, w.about.page}) {
    SCOPED_TRACE(page->objectName().toStdString());
    w.pages->setCurrentWidget(page);
    const qsizetype before = f.desktop.help_file_dialog_starts.size();
    // Each Ctrl+O is counted through the dialog's recorded start folder. The list must grow by
    // exactly one on each page, the about page included.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.desktop.help_file_dialog_starts.size(), before + 1);
  }
  // The dialog starts where the last help file was.
  const std::string in_dir = WriteTitledHelpFile(dir / "sub" / "h.chm", "H");
  f.desktop.help_file_to_choose = gui::FromSystem(in_dir);
  // The first trigger opens the file in dir/sub. The second trigger's dialog must then start in
  // that folder.
  window.Actions().open_file->trigger();
  ASSERT_TRUE(window.HasReader());
  window.Actions().open_file->trigger();
  EXPECT_EQ(f.desktop.help_file_dialog_starts.constLast(), gui::FromSystem((dir / "sub").string()));
}

TEST(MainWindowTest, QtsOwnTextsComeInTheInterfacesLanguage) {
  // Loads Qt's own translations into the application. When none are installed, there is nothing to
  // check.
  QTranslator* translator = gui::InstallQtTranslations(*QCoreApplication::instance());
  if (translator == nullptr) GTEST_SKIP() << "Qt's translations are not installed";
  // The message boxes' and the dialogs' buttons, and the file dialog's own
  // labels.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), FromUtf8("取消"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), FromUtf8("打开"));
  // Only a difference from the English text is required here.
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  // The translator is taken out again, so that later tests see Qt's untranslated texts.
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

TEST(MainWindowTest, SizesAndCountsUseTheLocalesThousandsSeparator) {
  // A locale with a comma, made from Debian's locale sources into a folder
  // of the test's own.
  TempDir dir;
  // localedef builds the locale into the temporary folder. The -c flag makes it write the locale
  // even if it warns.
  const std::string command =
      "localedef -c -i en_US -f UTF-8 '" + (dir / "en_US.UTF-8").string() + "' >/dev/null 2>&1";
  // A negative result from std::system means the shell could not be run. The existence check
  // catches a localedef that ran but made nothing.
  if (std::system(command.c_str()) < 0 || !fs::exists(dir / "en_US.UTF-8")) {
    GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
  }
  // LOCPATH makes the C library look for locales in the temporary folder, and LC_ALL picks the one
  // just built. Both are set before the window is made.
  setenv("LOCPATH", dir.path().c_str(), 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(ChmFile("many")));
  const auto size = static_cast<std::uint64_t>(fs::file_size(ChmFile("many")));
  // many.chm holds 2,301 pages and 6 files of the compiler's own.
  ASSERT_EQ(ChmReader(ChmFile("many")).Files().size(), 2307u);
  // 2307 grouped with the locale's comma reads 2,307. The size goes through FormatNumber with the
  // same separator.
  EXPECT_EQ(f.window->Widgets().open.count->FullText(), QStringLiteral("2,307"));
  EXPECT_EQ(gui::ToSystem(f.window->Widgets().open.size->FullText()), FormatNumber(size, ","));
  // The variables are removed again, so later tests do not see the chosen locale.
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
}

// --- The job through the window ---

TEST(MainWindowTest, AJobWritesEveryFileShowsTheResultAndOpensTheMenu) {
  TempDir dir;
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  ASSERT_TRUE(window.OpenChmFile(SampleFile()));
  window.Widgets().encode.folder->SetText(gui::FromSystem(dir.path().string()));
  // A real click on Go; WaitUntil then runs the event loop while the job works.
  QTest::mouseClick(window.Widgets().encode.go, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  const std::size_t total = ChmReader(SampleFile()).Files().size();
  // The decoded files go into a folder named after the help file, beneath the chosen folder. With
  // the menu on, 20 files are written on top of the help file's own.
  EXPECT_EQ(
      CountFiles(dir / "tarvolin-sample"),
      total + 20);  // menu page, script, style, keyword, search and places scripts, 14 pictures
  ASSERT_EQ(f.desktop.messages.size(), 1);
  // A single information box reports the count of the help file's files, without the menu's 20.
  EXPECT_EQ(f.desktop.messages[0], QStringLiteral("Information|") + FromUtf8("完成.|保存为") +
                                       QString::number(total) + FromUtf8(" 个文件"));
  ASSERT_EQ(f.desktop.opened.size(), 1u);
  // The menu page is written beside the decoded folder, not inside it, and the desktop is asked to
  // open it.
  EXPECT_EQ(f.desktop.opened[0].toLocalFile(),
            gui::FromSystem((dir / "tarvolin-sample.html").string()));
  // The bar and the label are cleared at the end (shown on the view's next
  // tick).
  EXPECT_TRUE(WaitUntil(
      [&] {
        return window.Widgets().encode.progress->value() == 0 &&
               window.Widgets().encode.current_file->text().isEmpty();
      },
      5000));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Idle again: the progress timer rests.
  EXPECT_TRUE(WaitUntil([&] { return !window.Host().ProgressTimerRunning(); }, 5000));
}

TEST(MainWindowTest, TheBarAndTheLabelFollowTheJob) {
  TempDir dir;
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  ASSERT_TRUE(window.OpenChmFile(ChmFile("many")));
  window.Widgets().encode.folder->SetText(gui::FromSystem(dir.path().string()));
  // With the menu off, the job writes exactly the help file's files, which the final count checks.
  window.Widgets().encode.create_menu->setChecked(false);
  const int files = static_cast<int>(ChmReader(ChmFile("many")).Files().size());
  window.Actions().go->trigger();
  // The bar spans the file list; the job's progress between its ends is
  // shown on a timer (see the host's tests), its end clears bar and label.
  EXPECT_EQ(window.Widgets().encode.progress->maximum(), files);
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  EXPECT_TRUE(WaitUntil([&] {
    return window.Widgets().encode.progress->value() == 0 &&
           window.Widgets().encode.current_file->text().isEmpty();
  }));
  EXPECT_EQ(CountFiles(dir / "many"), static_cast<std::size_t>(files));
}

TEST(MainWindowTest, ClosingDuringAJobStopsItPromptlyLeavingWholeFiles) {
  TempDir dir;
  // The fixture is on the heap so that it can be destroyed at a chosen moment while the job is
  // still running.
  auto f = std::make_unique<WindowFixture>();
  gui::MainWindow& window = *f->window;
  ASSERT_TRUE(window.OpenChmFile(ChmFile("many")));
  window.Widgets().encode.folder->SetText(gui::FromSystem(dir.path().string()));
  window.Widgets().encode.create_menu->setChecked(false);
  window.Actions().go->trigger();
  // At least 20 files written shows that the job is underway and not just starting.
  ASSERT_TRUE(WaitUntil([&] { return CountFiles(dir / "many") >= 20; }));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(window.close());
  QCoreApplication::processEvents();
  // Destroying the window waits for the job's thread. The whole close, this wait included, must
  // take under five seconds.
  f.reset();  // waits for the job's thread
  EXPECT_LT(clock.elapsed(), 5000);
  const std::size_t written = CountFiles(dir / "many");
  EXPECT_LT(written, ChmReader(ChmFile("many")).Files().size());
  // Every file that is there is whole.
  ChmReader reader(ChmFile("many"));
  std::size_t checked = 0;
  // Entry names start with '/', which is stripped; backslashes become folder separators.
  for (const std::string& entry : reader.Files()) {
    std::string relative = entry.substr(1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path file = dir / "many" / relative;
    if (!fs::exists(file)) continue;
    // Each file that was written has its stream's full size, so the stop never leaves a file cut
    // short.
    EXPECT_EQ(fs::file_size(file), reader.ReadStream(entry).size()) << entry;
    ++checked;
  }
  // Every file in the folder matched one of the help file's entries, so there is no stray or
  // partial file under another name.
  EXPECT_EQ(checked, written);
}

// Relative luminance and contrast ratio as the web's accessibility rules
// define them.
double Luminance(const QColor& colour) {
  // Turns an sRGB channel into linear light. Values up to 0.04045 are on the straight part of the
  // curve; above it, the power curve applies. For example, 255 gives 1.0 and 0 gives 0.
  auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor c = colour.toRgb();
  // The weights sum to 1, so white has luminance 1 and black has luminance 0.
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The result runs from 1 (the same colour) up to 21. For example, white on black gives (1 +
  // 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(MainWindowTest, ColouredTextsStayReadableOnLightAndDarkPalettes) {
  // The palette in force at the start serves as the light one, and it is put back at the end.
  const QPalette before = QApplication::palette();
  struct Case {
    const char* rule;
    bool dark_before;  // the palette the window is built under
    bool dark_after;   // the palette switched to while it is open
  };
  // Each case builds the window under one palette and then switches to another, so colours chosen
  // at build time and colours updated on a palette change are both checked.
  for (const Case& c :
       {Case{"light", false, false}, Case{"dark from the start", true, true},
        Case{"dark chosen while open", false, true}, Case{"light again", true, false}}) {
    SCOPED_TRACE(c.rule);
    QApplication::setPalette(c.dark_before ? DarkPalette() : before);
    WindowFixture f;
    QApplication::setPalette(c.dark_after ? DarkPalette() : before);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
    const auto& w = f.window->Widgets();
    const QColor window = f.window->palette().color(QPalette::Window);
    // After the switch, the window's background follows the new palette.
    EXPECT_EQ(window, (c.dark_after ? DarkPalette() : before).color(QPalette::Window));
    QList<QLabel*> coloured = {w.open.name,
                               w.open.title,
                               w.open.size,
                               w.open.count,
                               w.about.site,
                               w.about.forum,
                               f.window->findChild<QLabel*>(QStringLiteral("StaticText1"))};
    for (QLabel* label : coloured) {
      ASSERT_NE(label, nullptr);
      const QColor text = label->palette().color(QPalette::WindowText);
      // 4.5 is the minimum ratio for body text. For example, the dark window colour (45, 45, 48)
      // has a luminance of about 0.026, so a label's text needs a luminance of at least about
      // 0.294 on it.
      EXPECT_GE(Contrast(text, window), 4.5)
          << label->objectName().toStdString() << " " << text.name().toStdString() << " on "
          << window.name().toStdString();
      // Still a colour of its own, not the plain text colour.
      EXPECT_NE(text, f.window->palette().color(QPalette::WindowText))
          << label->objectName().toStdString();
    }
  }
  QApplication::setPalette(before);
}

// --- Keys, banners, links, folder box, drops ---

TEST(MainWindowTest, EnterPressesThePagesDefaultButton) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  f.desktop.help_file_to_choose = gui::FromSystem(SampleFile());
  // At start the open button has the focus, so Return presses it, and the desktop answers the
  // dialog with the sample file.
  QTest::keyClick(window.focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(window.HasReader());
  // Now on the decode page, with the folder box focused: Enter runs the job.
  TempDir dir;
  window.Widgets().encode.folder->SetText(gui::FromSystem(dir.path().string()));
  window.Widgets().encode.create_menu->setChecked(false);
  window.Widgets().encode.folder->Line().setFocus();
  // Return in the folder's line presses Go, the decode page's default button. The job starts at
  // once, so the window is busy right after the key.
  QTest::keyClick(&window.Widgets().encode.folder->Line(), Qt::Key_Return);
  EXPECT_TRUE(window.Busy());
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  EXPECT_TRUE(fs::exists(dir / "tarvolin-sample"));
}

// The names of the widgets that Tab (or Shift+Tab) reaches from the focused
// one, steps times.
std::string FocusRound(QWidget& window, int steps, bool backwards) {
  QStringList names;
  // Each step sends Tab to whichever widget has the focus at that moment, as a real key press
  // would.
  for (int i = 0; i < steps; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    const QWidget* focus = QApplication::focusWidget();
    // If the focus leaves the window or is lost, the step is recorded as "(outside)" instead of a
    // name.
    names << (focus != nullptr && window.isAncestorOf(focus) ? focus->objectName()
                                                             : QStringLiteral("(outside)"));
  }
  return names.join(QStringLiteral(" > ")).toStdString();
}

TEST(MainWindowTest, TabGoesRoundEachPageInTheSameOrderEveryRound) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Disabled widgets are skipped by Tab. The file is opened first so that the decode page's ring
  // includes all of its controls.
  ASSERT_TRUE(window.OpenChmFile(SampleFile()));  // the decode page's controls enabled
  const auto& w = window.Widgets();
  const QString tabs = w.pages->tabBar()->objectName();
  struct Case {
    QWidget* page;
    QWidget* first;
    QStringList ring;  // from the one after first, back to first
  };
  const Case cases[] = {
      // The value labels of the open file, so that they can be copied.
      {w.open.page,
       w.open.open,
       {QStringLiteral("lName"), QStringLiteral("lCHM"), QStringLiteral("lSize"),
        QStringLiteral("lCount"), tabs, QStringLiteral("btnOpen")}},
      {w.encode.page,
       w.encode.go,
       {QStringLiteral("EditDirLine"), QStringLiteral("EditDirButton"), QStringLiteral("Button2"),
        QStringLiteral("cbCreateMenu"), tabs, QStringLiteral("btnGo")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->objectName().toStdString());
    w.pages->setCurrentWidget(c.page);
    c.first->setFocus(Qt::TabFocusReason);
    const int n = static_cast<int>(c.ring.size());
    // Three rounds forward must repeat the ring exactly, so the order holds on every round and not
    // just the first.
    EXPECT_EQ(FocusRound(window, 3 * n, false),
              (c.ring + c.ring + c.ring).join(QStringLiteral(" > ")).toStdString());
    QStringList back;
    // Backwards from the first widget, Shift+Tab visits ring[n-2] down to ring[0], then ring[n-1],
    // which is the first widget. For the open page, that is the tab bar, lCount, lSize, lCHM,
    // lName, then btnOpen.
    for (int i = n - 2; i >= 0; --i) back << c.ring[i];
    back << c.ring[n - 1];
    EXPECT_EQ(FocusRound(window, 2 * n, true),
              (back + back).join(QStringLiteral(" > ")).toStdString());
  }
}

TEST(MainWindowTest, F1ShowsTheAboutPageFromEveryPage) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto& w = window.Widgets();
  for (QWidget* page : {w.open.page, w.encode.page, w.about.page}) {
    w.pages->setCurrentWidget(page);
    // F1 switches to the about page from every page, the about page included.
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(w.pages->currentWidget(), w.about.page);
  }
}

TEST(MainWindowTest, BannersAlternateOnTheTimerWithTheirOwnHintAndTarget) {
  WindowFixture f;
  gui::BannerStrip& banners = f.window->Banners();
  // Banners change every 10 seconds. The interval is cut to 20 ms so that four changes happen
  // within the wait.
  EXPECT_EQ(banners.Timer().interval(), 10000);
  EXPECT_TRUE(banners.Timer().isActive());
  gui::ClickLabel& banner = *f.window->Widgets().top.banner;
  banners.Timer().setInterval(20);
  int previous = banners.Index();
  for (int change = 0; change < 4; ++change) {
    ASSERT_TRUE(WaitUntil([&] { return banners.Index() != previous; }, 5000));
    previous = banners.Index();
    EXPECT_FALSE(banner.pixmap().isNull());
    // Each banner shows its own link as a tooltip, and a click opens exactly that link.
    EXPECT_EQ(banner.toolTip(), gui::BannerStrip::Link(previous));
    f.desktop.opened.clear();
    banner.Click();
    ASSERT_EQ(f.desktop.opened.size(), 1u);
    EXPECT_EQ(f.desktop.opened[0].toString(), banner.toolTip());
  }
  // The first two links differ, so the alternation can be seen.
  EXPECT_NE(gui::BannerStrip::Link(0), gui::BannerStrip::Link(1));
}

TEST(MainWindowTest, LogoAndBothAboutLinksOpenTheirAddresses) {
  WindowFixture f;
  const auto& w = f.window->Widgets();
  // The logo opens the maker's address with "/?chm" appended, while both about links open the
  // forum's address with the same suffix. The logo's tooltip is the bare address.
  w.top.logo->Click();
  w.about.site->Click();
  w.about.forum->Click();
  const QString forum = FromUtf8(site::kForumUrl) + QStringLiteral("/?chm");
  ASSERT_EQ(f.desktop.opened.size(), 3u);
  EXPECT_EQ(f.desktop.opened[0].toString(), FromUtf8(site::kMakerUrl) + QStringLiteral("/?chm"));
  EXPECT_EQ(f.desktop.opened[1].toString(), forum);
  EXPECT_EQ(f.desktop.opened[2].toString(), forum);
  EXPECT_EQ(w.top.logo->toolTip(), FromUtf8(site::kMakerUrl));
}

TEST(MainWindowTest, OpenFolderOpensTheTrimmedFolder) {
  TempDir dir;
  WindowFixture f;
  ASSERT_TRUE(f.window->OpenChmFile(SampleFile()));
  f.window->Widgets().encode.folder->SetText(
      QStringLiteral("  ") + gui::FromSystem(dir.path().string()) + QStringLiteral(" "));
  // Open Folder becomes enabled only once UpdateActions sees a folder that is not blank, and a
  // disabled action does not trigger.
  f.window->UpdateActions();
  f.window->Actions().open_folder->trigger();
  ASSERT_EQ(f.desktop.opened.size(), 1u);
  EXPECT_EQ(f.desktop.opened[0].toLocalFile(), gui::FromSystem(dir.path().string()));
}

TEST(MainWindowTest, TheFolderPickerMakesAMissingFolderAfterAskingTakesNoDrops) {
  TempDir dir;
  WindowFixture f;
  gui::FolderEdit& folder = *f.window->Widgets().encode.folder;
  const fs::path missing = dir / "new" / "place";
  f.desktop.folder_to_choose = gui::FromSystem(missing.string());
  // Declining the question leaves the folder uncreated and the box empty. One question was asked.
  f.desktop.confirm_answer = false;
  folder.PickFolder();
  EXPECT_EQ(f.desktop.questions, 1);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(folder.Text().isEmpty());
  f.desktop.confirm_answer = true;
  // Confirmed, the nested missing folder is made along with its parent, and the box shows it.
  folder.PickFolder();
  EXPECT_TRUE(fs::is_directory(missing));
  EXPECT_EQ(folder.Text(), gui::FromSystem(missing.string()));
  // The folder's line takes no drops, so a help file dropped there is not typed into it.
  EXPECT_FALSE(folder.Line().acceptDrops());
}

TEST(MainWindowTest, TheFolderDialogTakesATypedFolderThatDoesNotExistYet) {
  TempDir dir;
  fs::create_directories(dir / "there");
  struct Case {
    const char* typed;
    fs::path chosen;
  };
  // One typed name exists already and one is nested and missing. Both resolve against the dialog's
  // start folder.
  const Case cases[] = {{"there", dir / "there"}, {"new/place", dir / "new" / "place"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gui::FolderDialog dialog(nullptr, gui::FromSystem(dir.path().string()));
    dialog.show();
    QCoreApplication::processEvents();
    // The dialog's name line, found by its object name.
    auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(line, nullptr);
    line->setText(QString::fromUtf8(c.typed));
    dialog.accept();  // no "Directory not found" box: it would wait here
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fs::path(gui::ToSystem(dialog.Chosen())), c.chosen);
    // Accepting the dialog does not create the folder; only the folder box does, after asking.
    EXPECT_FALSE(fs::exists(dir / "new"));  // the folder box makes it, after asking
  }
}

// Sends a drag of one file over the window at a point and drops it.
bool DropFile(gui::MainWindow& window, const std::string& file, QPoint at) {
  // The mime data lives on the stack for the whole call, so it outlives the three events that
  // point to it.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(gui::FromSystem(file))});
  // The events go straight to the window with sendEvent, which is synchronous.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &move);
  // A drag the window refuses during the move is not dropped, just as a real drag would stop
  // there.
  if (!move.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

TEST(MainWindowTest, AHelpFileDroppedOnTheWindowOpensButNotOnTheFolderBox) {
  WindowFixture f;
  gui::MainWindow& window = *f.window;
  // The point lies on the pages, away from the folder box. The open may finish only after events
  // are processed, hence the wait.
  EXPECT_TRUE(DropFile(window, SampleFile(), QPoint(40, 150)));
  EXPECT_TRUE(WaitUntil([&] { return window.HasReader(); }, 5000));
  EXPECT_EQ(window.Widgets().pages->currentWidget(), window.Widgets().encode.page);
  const gui::FolderEdit& folder = *window.Widgets().encode.folder;
  // A point inside the folder box, in window coordinates. The drop there is refused, and the file
  // opened earlier stays.
  const QPoint on_folder = folder.mapTo(&window, QPoint(10, 10));
  EXPECT_FALSE(DropFile(window, ChmFile("many"), on_folder));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Widgets().open.name->FullText(), QStringLiteral("tarvolin-sample.chm"));
}

// --- Start-up and the command line ---

// Runs the application's event loop until the window ends it, or until the
// time is up (then 99).
int RunUntilEnd(int timeout_ms) {
  // If the window ends the loop first, exec returns the status the window gave; otherwise the
  // timer ends it with 99, meaning the window stayed open.
  QTimer::singleShot(timeout_ms, [] { QCoreApplication::exit(99); });
  return QApplication::exec();
}

TEST(StartUpTest, NoParametersStartNoJob) {
  WindowFixture f;
  QCoreApplication::processEvents();
  // Without parameters, the menu box keeps its default of checked, and the window runs
  // interactively.
  EXPECT_TRUE(f.window->Widgets().encode.create_menu->isChecked());
  EXPECT_TRUE(f.window->Interactive());
  EXPECT_FALSE(f.window->HasReader());
}

TEST(StartUpTest, ACommandLineJobEndsTheProgramWithEveryFileWritten) {
  TempDir dir;
  const fs::path target = dir / "made" / "here";
  // "-MENU" in capitals still turns the menu on. The target's two missing levels are made by the
  // run.
  WindowFixture f({"-MENU", SampleFile(), target.string()});
  EXPECT_EQ(RunUntilEnd(60000), 0);
  EXPECT_FALSE(f.window->Interactive());
  EXPECT_TRUE(f.window->Widgets().encode.create_menu->isChecked());
  const std::size_t total = ChmReader(SampleFile()).Files().size();
  EXPECT_EQ(CountFiles(target / "tarvolin-sample"), total + 20);  // with the menu's 20 files
  EXPECT_TRUE(fs::exists(target / "tarvolin-sample.html"));
  // A command-line run shows no box and asks the desktop to open nothing, not even the menu page.
  EXPECT_TRUE(f.desktop.messages.isEmpty());
  EXPECT_TRUE(f.desktop.opened.empty());
}

TEST(StartUpTest, OpenOnlyOpensTheFileInTheWindow) {
  TempDir dir;
  const fs::path copy = dir / "h.chm";
  fs::copy_file(SampleFile(), copy);
  // As the program does it: asked before the window is first shown.
  RecordingDesktop desktop;
  auto window = std::make_unique<gui::MainWindow>(std::vector<std::string>{}, desktop.Make());
  // Asked before the window is first shown, as the program does it. A result of 99 shows that the
  // window kept the loop running rather than ending it.
  window->OpenAtStart(copy.string());
  window->show();
  EXPECT_EQ(RunUntilEnd(500), 99);
  EXPECT_TRUE(window->HasReader());
  EXPECT_TRUE(window->Interactive());
  EXPECT_FALSE(window->Busy());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvolin - h.chm"));
  // Opened to be looked at: the page with its name, title, size and count.
  EXPECT_EQ(window->Widgets().pages->currentWidget(), window->Widgets().open.page);
  EXPECT_EQ(window->Widgets().open.name->FullText(), QStringLiteral("h.chm"));
  // Nothing was decoded.
  EXPECT_EQ(CountFiles(dir.path()), 1u);
  // A plain open leaves the status passed in unchanged.
  EXPECT_EQ(window->EndStatus(0), 0);
}

TEST(StartUpTest, ClosingTheWindowDuringACommandLineJobEndsWithStatus1AndSaysWhatWasWritten) {
  TempDir dir;
  // Large enough that the job still runs when the window closes.
  const std::string help = WriteManyPagesHelpFile((dir / "big.chm").string(), 60000);
  // The job started once the window has shown, or before (as the program
  // starts it).
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "started before the window showed" : "started after");
    const fs::path out = dir / (early ? "early" : "late");
    RecordingDesktop desktop;
    gui::MainWindow window({help, out.string()}, desktop.Make());
    // The early case starts the job before the window is shown; the late case leaves the start to
    // the window.
    if (early) window.StartCommandLineEarly();
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return CountFiles(out / "big") >= 20; }));
    // Without this check, a job that finished first would make the close test nothing.
    ASSERT_TRUE(window.Busy()) << "the job ended before the window could be closed";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(window.close());
    const int status = window.EndStatus(0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    const std::size_t written = CountFiles(out / "big");
    EXPECT_LT(written, 60001u);
    // The files are counted after EndStatus, and the count must match the number in the message,
    // so no file is written once the count is taken.
    EXPECT_EQ(said,
              "tarvolin: interrupted: " + std::to_string(written) + " of 60001 files written\n");
  }
}

// What a command-line run leaves: the same whether it began before the
// window was first shown or after. Begun early, a run whose help file opens
// is busy before the window shows; one with the menu, or whose file is
// missing or unreadable, waits for the window, so that the menu's step and
// the message box come after it.
struct StartUpOutcome {
  int status = 0;
  QString page, focus, title;
  std::size_t files = 0;
  QStringList messages;
  // Captured output with the temporary folder's path replaced by DIR, so that runs in two
  // different folders can be compared.
  std::string out, err;  // the folder's path as DIR
  bool operator==(const StartUpOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& o, const StartUpOutcome& r) {
  return o << "status=" << r.status << " page=" << r.page.toStdString()
           << " focus=" << r.focus.toStdString() << " title=" << r.title.toStdString()
           << " files=" << r.files << " messages=" << r.messages.join('/').toStdString() << " out=["
           << r.out << "] err=[" << r.err << "]";
}

std::string WithoutFolder(std::string text, const std::string& folder) {
  // Each pass searches from the start again and replaces one occurrence, until none is left.
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) {
    text.replace(at, folder.size(), "DIR");
  }
  return text;
}

TEST(StartUpTest, ARunBegunBeforeTheWindowShowsEndsAsOneBegunAfter) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& dir)> params;
    // True only for runs without the menu whose help file opens. The others wait for the window
    // before their first step.
    bool starts_early;  // the job runs before the window shows
    // The two cases whose window stays open end on the timer, so their status is 99 in both runs.
    int timeout_ms;     // RunUntilEnd's; 500 for a window that stays open
  };
  const Case cases[] = {
      {"all written",
       [](const fs::path& dir) {
         return std::vector<std::string>{SampleFile(), (dir / "made").string()};
       },
       true, 60000},
      {"all written, with the menu",
       [](const fs::path& dir) {
         return std::vector<std::string>{"-menu", SampleFile(), (dir / "made").string()};
       },
       false, 60000},
      {"failed entries",
       [](const fs::path& dir) {
         return std::vector<std::string>{ChmFile("hostile"), dir.string()};
       },
       true, 60000},
      {"the menu fails",
       [](const fs::path& dir) {
         // Made in each run's own temporary folder, so the blocking file is there in both runs.
         WriteFileBytes(dir / "tarvolin-sample", "in the way");
         return std::vector<std::string>{"-menu", SampleFile(), dir.string()};
       },
       false, 60000},
      {"the reader rejects the file",
       [](const fs::path&) {
         return std::vector<std::string>{std::string(TARVOLIN_TEST_DATA) + "/README.md"};
       },
       false, 500},
      {"no such file",
       [](const fs::path& dir) { return std::vector<std::string>{(dir / "none.chm").string()}; },
       false, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // outcomes[0] holds the run started after the window showed, outcomes[1] the run started
    // early.
    StartUpOutcome outcomes[2];
    for (const bool early : {false, true}) {
      TempDir dir;
      const std::vector<std::string> params = c.params(dir.path());
      RecordingDesktop desktop;
      gui::MainWindow window(params, desktop.Make());
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      if (early) {
        window.StartCommandLineEarly();
        // Before the window shows, only the early runs are busy, and no message box has appeared
        // yet.
        EXPECT_EQ(window.Busy(), c.starts_early);
        EXPECT_TRUE(desktop.messages.isEmpty());
      }
      window.show();
      StartUpOutcome& r = outcomes[early ? 1 : 0];
      r.status = RunUntilEnd(c.timeout_ms);
      r.out = WithoutFolder(::testing::internal::GetCapturedStdout(), dir.path().string());
      r.err = WithoutFolder(::testing::internal::GetCapturedStderr(), dir.path().string());
      r.page = window.Widgets().pages->currentWidget()->objectName();
      r.focus = window.focusWidget() != nullptr ? window.focusWidget()->objectName() : QString();
      r.title = window.windowTitle();
      // Counted over the whole temporary folder, so files written anywhere in it show up.
      r.files = CountFiles(dir.path());
      r.messages = desktop.messages;
    }
    // Every field must match: status, page, focus, title, file count, messages and both outputs.
    EXPECT_EQ(outcomes[1], outcomes[0]);
  }
}

// The help file's walk lets the window take events: closing it then, before
// any job has started, fails the run too, and nothing is written.
TEST(StartUpTest, ClosingTheWindowWhileTheRunOpensItsHelpFileEndsWithStatus1) {
  TempDir dir;
  const std::string help = WriteManyPagesHelpFile((dir / "big.chm").string(), 60000);
  RecordingDesktop desktop;
  auto window = std::make_unique<gui::MainWindow>(
      std::vector<std::string>{help, (dir / "out").string()}, desktop.Make());
  window->show();
  bool closed_while_opening = false;
  // Queued after the command-line run, so it runs inside the help file's walk.
  QTimer::singleShot(0, window.get(), [&] {
    // True only if no reader is open yet, that is, the close really lands while the file is being
    // opened. The ASSERT below makes the test prove this timing.
    closed_while_opening = !window->HasReader();
    window->close();
  });
  RunUntilEnd(60000);
  ASSERT_TRUE(closed_while_opening);
  ::testing::internal::CaptureStderr();
  const int status = window->EndStatus(0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // The close came before any job had started, so the message counts zero written and the output
  // folder holds nothing.
  EXPECT_EQ(said, "tarvolin: interrupted: 0 of 60001 files written\n");
  EXPECT_EQ(CountFiles(dir / "out"), 0u);
}

TEST(StartUpTest, AMissingHelpFileLeavesTheWindowOpen) {
  WindowFixture f({"/no/such/help.chm"});
  EXPECT_EQ(RunUntilEnd(500), 99);
  EXPECT_TRUE(f.window->isVisible());
  EXPECT_TRUE(f.window->Interactive());
  EXPECT_FALSE(f.window->HasReader());
  // No -menu among the parameters: the box follows the command line and is cleared, whereas
  // without parameters it is checked.
  EXPECT_FALSE(f.window->Widgets().encode.create_menu->isChecked());
}

TEST(StartUpTest, AFileTheReaderRejectsShowsTheErrorAndLeavesTheWindowOpen) {
  WindowFixture f({"-menu", std::string(TARVOLIN_TEST_DATA) + "/README.md"});
  EXPECT_EQ(RunUntilEnd(500), 99);
  // With a file that is not a help file, the run shows the same error box as opening one in the
  // window, and the window then stays open.
  EXPECT_EQ(f.desktop.messages, QStringList{QStringLiteral("Error|Error!|Can't read CHM format.")});
  EXPECT_TRUE(f.window->Interactive());
  EXPECT_TRUE(f.window->Widgets().encode.create_menu->isChecked());
}

TEST(StartUpTest, ACommandLineJobWithFailedEntriesEndsWithStatus1) {
  TempDir dir;
  WindowFixture f({ChmFile("hostile"), dir.path().string()});
  // Failed entries make the status 1 while the readable ones are still written.
  EXPECT_EQ(RunUntilEnd(60000), 1);
  EXPECT_FALSE(f.window->Widgets().encode.create_menu->isChecked());
  EXPECT_TRUE(fs::exists(dir / "hostile" / "index.htm"));
  // Nothing lands as x.htm directly in the target folder, outside the help file's own folder.
  EXPECT_FALSE(fs::exists(dir / "x.htm"));
}

TEST(StartUpTest, ACommandLineJobWhoseMenuFailsEndsWithStatus1) {
  TempDir dir;
  // A file where the base folder should be: the menu page cannot be written.
  WriteFileBytes(dir / "tarvolin-sample", "in the way");
  WindowFixture f({"-menu", SampleFile(), dir.path().string()});
  EXPECT_EQ(RunUntilEnd(60000), 1);
  EXPECT_FALSE(f.window->Busy());
  // Even though the run failed, it leaves the window idle and restores the cursor.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The real program, as a console user runs it.
TEST(StartUpTest, TheProgramDecodesWithTheMenuAndExitsByItself) {
  TempDir dir;
  QProcess program;
  // The real executable with its own environment; only the platform variable is set, to offscreen.
  StartWindowProgram(program,
                     {QStringLiteral("-menu"), gui::FromSystem(SampleFile()),
                      gui::FromSystem(dir.path().string())},
                     {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(fs::exists(dir / "tarvolin-sample.html"));
  // The menu run wrote both its page beside the folder and one of its own files inside it.
  EXPECT_TRUE(fs::exists(dir / "tarvolin-sample" / "___left.htm"));
}

// The lines of the program's own on its standard error (Qt may add its
// own notes there).
std::string OurLines(const QByteArray& output) {
  std::string ours;
  // The text after the last newline is an empty piece, which does not start with the prefix and is
  // dropped.
  for (const QByteArray& line : output.split('\n')) {
    if (line.startsWith("tarvolin")) ours += line.toStdString() + "\n";
  }
  return ours;
}

TEST(StartUpTest, TheProgramStaysOpenWithoutAHelpFileAndSaysWhy) {
  struct Case {
    QStringList arguments;
    QString said;  // on standard error
  };
  const Case cases[] = {
      {{}, {}},
      {{QStringLiteral("/no/such/help.chm")},
       QStringLiteral("tarvolin: /no/such/help.chm: no such file\n")},
      {{QStringLiteral("-menu")}, QStringLiteral("tarvolin: no help file given (try --help)\n")},
      {{QStringLiteral("--open"), QStringLiteral("/no/such/help.chm")},
       QStringLiteral("tarvolin: /no/such/help.chm: no such file\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    QProcess program;
    StartWindowProgram(program, c.arguments,
                       {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Still running after 1.5 seconds counts as staying open; the process is then killed, and
    // whatever it wrote to standard error is compared.
    EXPECT_FALSE(program.waitForFinished(1500));
    program.kill();
    program.waitForFinished(10000);
    EXPECT_EQ(OurLines(program.readAllStandardError()), c.said.toStdString());
  }
}

// Options that need no window answer without a display, as the console
// program does.
TEST(StartUpTest, HelpVersionAndWrongOptionsAnswerWithoutAWindow) {
  struct Case {
    QStringList arguments;
    int status;
    QString out_starts;
    QString err;
  };
  const Case cases[] = {
      {{QStringLiteral("--help")}, 0, QStringLiteral("Usage: tarvolin --view FILE\n"), {}},
      {{QStringLiteral("--version")}, 0, QStringLiteral("tarvolin 0."), {}},
      {{QStringLiteral("--help"), QStringLiteral("x")},
       2,
       {},
       QStringLiteral("tarvolin: --help takes no arguments (try --help)\n")},
      {{QStringLiteral("--open")},
       2,
       {},
       QStringLiteral("tarvolin: --open takes one help file (try --help)\n")},
      {{QStringLiteral("--view"), QStringLiteral("a.chm"), QStringLiteral("b.chm")},
       2,
       {},
       QStringLiteral("tarvolin: --view takes one help file (try --help)\n")},
      {{QStringLiteral("--menu"), QStringLiteral("a.chm")},
       2,
       {},
       QStringLiteral("tarvolin: unknown option --menu (try --help)\n")},
      // Never taken for a help file's name; the menu switch is the one
      // option of a decode run, in any letter case.
      {{QStringLiteral("-x"), QStringLiteral("a.chm")},
       2,
       {},
       QStringLiteral("tarvolin: unknown option -x (try --help)\n")},
      {{QStringLiteral("-MeNu"), QStringLiteral("a.chm"), QStringLiteral("-o")},
       2,
       {},
       QStringLiteral("tarvolin: unknown option -o (try --help)\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    QProcess program;
    // No display of any kind.
    StartWindowProgram(program, c.arguments,
                       {{QStringLiteral("QT_QPA_PLATFORM"), {}},
                        {QStringLiteral("DISPLAY"), {}},
                        {QStringLiteral("WAYLAND_DISPLAY"), {}}});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.status);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    // An empty prefix means nothing may be written to standard output.
    EXPECT_TRUE(c.out_starts.isEmpty() ? out.isEmpty() : out.startsWith(c.out_starts))
        << out.toStdString();
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(OurLines(err), c.err.toStdString());
    // A wrong option comes with the usage.
    EXPECT_EQ(err.contains("Usage: tarvolin [-menu] "), c.status == 2) << err.toStdString();
  }
}

}  // namespace
}  // namespace tarvolin::test
