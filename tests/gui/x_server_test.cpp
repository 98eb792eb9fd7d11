// The real program on a real X server (Xvfb, no window manager), looked at
// and closed as a user would: its title names the help file alone, and
// closing it during a command-line job ends with status 1 and says what was
// written. Skipped, with the reason, where no X server can start.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <memory>
#include <string>

#include "gui_test_util.h"
#include "x_close.h"

namespace tarvolin::test {
namespace {

namespace fs = std::filesystem;

// An Xvfb of the test's own on a free display; gone with the object.
class XServer {
 public:
  XServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
      why_not_ = "Xvfb is not installed";
      return;
    }
    for (int number = 91; number < 140 && display_.isEmpty(); ++number) {
      const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
      if (QFileInfo::exists(socket) ||
          QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        continue;
      auto server = std::make_unique<QProcess>();
      server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      server->start(
          xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server->waitForStarted(5000)) continue;
      QElapsedTimer clock;
      clock.start();
      while (!QFileInfo::exists(socket) && server->state() == QProcess::Running &&
             clock.elapsed() < 10000) {
        QThread::msleep(20);
      }
      if (server->state() != QProcess::Running || !QFileInfo::exists(socket)) {
        server->kill();
        server->waitForFinished(5000);
        continue;
      }
      server_ = std::move(server);
      display_ = QStringLiteral(":%1").arg(number);
    }
    if (display_.isEmpty()) why_not_ = "no Xvfb could start on displays :91 to :139";
  }
  ~XServer() {
    if (server_) {
      server_->terminate();
      if (!server_->waitForFinished(5000)) server_->kill();
    }
  }
  const QString& Display() const { return display_; }
  const std::string& WhyNot() const { return why_not_; }

 private:
  std::unique_ptr<QProcess> server_;
  QString display_;
  std::string why_not_;
};

// Runs xdotool on the display; its output, trimmed, or empty.
QString XdoTool(const QString& display, const QStringList& arguments, int timeout_ms = 15000) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(timeout_ms)) {
    tool.kill();
    tool.waitForFinished();
    return {};
  }
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The first shown window whose name matches the pattern, once there is one;
// 0 when none comes.
unsigned long WaitForWindow(const QString& display, const QString& pattern) {
  const QString found =
      XdoTool(display, {QStringLiteral("search"), QStringLiteral("--sync"),
                        QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
  return found.split(QLatin1Char('\n')).constFirst().toULong();
}

// The program's main window.
unsigned long FindWindow(const QString& display) {
  return WaitForWindow(display, QStringLiteral("^Tarvolin"));
}

// The window's name once it equals expected, or the last one seen.
QString WaitForName(const QString& display, unsigned long window, const QString& expected) {
  QString name;
  QElapsedTimer clock;
  clock.start();
  do {
    name = XdoTool(display, {QStringLiteral("getwindowname"), QString::number(window)});
    if (name == expected) break;
    QThread::msleep(50);
  } while (clock.elapsed() < 10000);
  return name;
}

class XServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      GTEST_SKIP() << "xdotool is not installed";
    server_ = std::make_unique<XServer>();
    if (server_->Display().isEmpty()) GTEST_SKIP() << server_->WhyNot();
  }

  void Start(QProcess& program, const QStringList& arguments) {
    StartWindowProgram(program, arguments,
                       {{QStringLiteral("DISPLAY"), server_->Display()},
                        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
    ASSERT_TRUE(program.waitForStarted(10000));
  }

  std::unique_ptr<XServer> server_;
};

// After a second help file the title names it alone, and a message box's
// title is its own caption: no application name is added to either.
TEST_F(XServerTest, TitlesAreTheirOwnCaptionsAlone) {
  TempDir dir;
  const std::string fixtures = std::string(TARVOLIN_TEST_DATA) + "/chm/";
  fs::copy_file(fixtures + "sitemap.chm", dir / "a.chm");
  fs::copy_file(fixtures + "nested.chm", dir / "b.chm");
  const QString display = server_->Display();
  QProcess program;
  Start(program, {QStringLiteral("--open"), QString::fromStdString((dir / "a.chm").string())});
  const unsigned long window = FindWindow(display);
  ASSERT_NE(window, 0u) << program.readAllStandardError().toStdString();
  EXPECT_EQ(WaitForName(display, window, QStringLiteral("Tarvolin - a.chm")).toStdString(),
            "Tarvolin - a.chm");

  // Ctrl+O, the second file's path typed into the dialog, Enter.
  XdoTool(display,
          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  XdoTool(display, {QStringLiteral("key"), QStringLiteral("ctrl+o")});
  const unsigned long dialog = WaitForWindow(display, QStringLiteral("^打开$"));
  ASSERT_NE(dialog, 0u) << "no open dialog";
  // Typed keys go to the focused window: on a busy machine the dialog may
  // show before it takes the focus.
  XdoTool(display,
          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(dialog)});
  XdoTool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                    QString::fromStdString((dir / "b.chm").string())});
  XdoTool(display, {QStringLiteral("key"), QStringLiteral("Return")});
  EXPECT_EQ(WaitForName(display, window, QStringLiteral("Tarvolin - b.chm")).toStdString(),
            "Tarvolin - b.chm");

  // Enter on the decode page runs the job; its result box is titled "完成.".
  XdoTool(display,
          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  XdoTool(display, {QStringLiteral("key"), QStringLiteral("Return")});
  const unsigned long box = WaitForWindow(display, QStringLiteral("^完成"));
  ASSERT_NE(box, 0u) << "no result box";
  EXPECT_EQ(WaitForName(display, box, QStringLiteral("完成.")).toStdString(), "完成.");
  EXPECT_TRUE(fs::is_regular_file(dir / "b.html"));  // the menu, written beside the help file

  ASSERT_TRUE(AskWindowToClose(display.toStdString(), box));
  ASSERT_TRUE(AskWindowToClose(display.toStdString(), window));
  ASSERT_TRUE(program.waitForFinished(15000));
  EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(XServerTest, ClosingDuringACommandLineJobEndsWithStatus1AndSaysWhatWasWritten) {
  TempDir dir;
  // Enough small files that the job is still running when the window shows.
  constexpr int kFiles = 60000;
  const fs::path help = WriteManyPagesHelpFile((dir / "many.chm").string(), kFiles);

  QProcess program;
  Start(program,
        {QString::fromStdString(help.string()), QString::fromStdString((dir / "out").string())});
  const unsigned long window = FindWindow(server_->Display());
  ASSERT_NE(window, 0u) << program.readAllStandardError().toStdString();
  ASSERT_TRUE(AskWindowToClose(server_->Display().toStdString(), window));
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  std::size_t written = 0;
  if (fs::exists(dir / "out")) {  // not made when the window closed during the opening
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
      if (entry.is_regular_file()) ++written;
    }
  }
  // Closed while the help file was being opened, or during the job.
  ASSERT_LT(written, static_cast<std::size_t>(kFiles)) << "the job ended before the window closed";
  EXPECT_EQ(program.exitCode(), 1);
  const std::string said = program.readAllStandardError().toStdString();
  EXPECT_NE(said.find("tarvolin: interrupted: " + std::to_string(written) + " of " +
                      std::to_string(kFiles + 1) + " files written\n"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace tarvolin::test
