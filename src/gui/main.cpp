// tarvolin: the window program. "tarvolin [-menu] chm_文件 [目标路径]" decodes
// the help file at start and ends the program when the job is done.

#include <QApplication>
#include <clocale>
#include <string>
#include <vector>

#include "gui/about_texts.h"
#include "gui/main_window.h"
#include "gui/pictures.h"
#include "gui/qt_text.h"

int main(int argc, char** argv) {
  // On high-density screens: the screen's own scale, fractions included.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  // The locale gives the system code page and the thousands separator.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("tarvolin"));
  QApplication::setApplicationDisplayName(tarvolin::gui::FromUtf8(tarvolin::gui::texts::kAppTitle));
  QApplication::setWindowIcon(tarvolin::gui::AppIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));

  tarvolin::gui::MainWindow window(std::vector<std::string>(argv + 1, argv + argc),
                                   tarvolin::gui::Desktop::System());
  window.show();
  return QApplication::exec();
}
