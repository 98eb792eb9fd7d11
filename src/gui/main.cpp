// tarvolin: the window program. "tarvolin [-menu] chm_文件 [目标路径]" decodes
// the help file at start and ends the program when the job is done;
// "tarvolin --open FILE" only opens it in the window; "tarvolin --view FILE"
// opens its reading copy in the browser, with no main window.

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "gui/pictures.h"
#include "gui/qt_translations.h"
#include "gui/startup_options.h"
#include "gui/view_run.h"
#include "platform/large_page_heap.h"

namespace {

using tarvolin::gui::StartupOptions;

// Answers --help, --version and wrong options; false for a window to show.
bool AnsweredWithoutWindow(const StartupOptions& options, int& status) {
  switch (options.kind) {
    case StartupOptions::Kind::kHelp:
      std::fputs(tarvolin::gui::StartupUsage().c_str(), stdout);
      status = 0;
      return true;
    case StartupOptions::Kind::kVersion:
      std::fputs(tarvolin::gui::StartupVersion().c_str(), stdout);
      status = 0;
      return true;
    case StartupOptions::Kind::kWrong:
      std::fprintf(stderr, "tarvolin: %s\n%s", options.error.c_str(),
                   tarvolin::gui::ShortUsage().c_str());
      status = tarvolin::gui::kExitWrongOptions;
      return true;
    default:
      return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts its threads.
  tarvolin::PutHeapOnLargePages();
  // The locale gives the system code page and the thousands separator.
  std::setlocale(LC_ALL, "");
  // Answered before Qt starts, so that they work without a display.
  int status = 0;
  if (AnsweredWithoutWindow(
          tarvolin::gui::ReadStartupOptions(std::vector<std::string>(argv + 1, argv + argc)),
          status)) {
    return status;
  }
  // On high-density screens: the screen's own scale, fractions included.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  std::setlocale(LC_ALL, "");
  const StartupOptions options =
      tarvolin::gui::ReadStartupOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (AnsweredWithoutWindow(options, status)) return status;
  // No display name: Qt would add it to every window's title.
  QApplication::setApplicationName(QStringLiteral("tarvolin"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));

  if (options.kind == StartupOptions::Kind::kView) {
    QApplication::setWindowIcon(tarvolin::gui::AppIcon());
    tarvolin::gui::InstallQtTranslations(app);
    tarvolin::gui::ViewRun view(options.file, tarvolin::gui::Desktop::System());
    view.Start();
    return QApplication::exec();
  }

  tarvolin::gui::MainWindow window(options.params, tarvolin::gui::Desktop::System());
  if (options.kind == StartupOptions::Kind::kOpen) window.OpenAtStart(options.file);
  // A command-line job decodes while Qt's translations are loaded and the
  // window is shown and first drawn, pictures included; it hands nothing to
  // the window before the event loop runs.
  window.StartCommandLineEarly();
  QApplication::setWindowIcon(tarvolin::gui::AppIcon());
  tarvolin::gui::InstallQtTranslations(app);
  window.show();
  return window.EndStatus(QApplication::exec());
}
