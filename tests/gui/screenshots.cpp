// Renders the window's three pages offscreen to PNG, with a help file open
// and a job half done, for the README: tarvolin-screenshots HELP_FILE DIR
// (scripts/make-screenshots runs it). Writes window-open.png,
// window-decode.png and window-about.png into DIR, and window-dark.png: the
// open page under a dark palette.

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QTabWidget>
#include <clocale>
#include <cstdio>
#include <string>

#include "gui/banner_strip.h"
#include "gui/main_window.h"
#include "gui/progress_view.h"
#include "storage/chm_reader.h"

namespace {

bool Save(QWidget& window, const QString& path) {
  QApplication::processEvents();
  const bool saved = window.grab().save(path, "PNG");
  if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarvolin-screenshots HELP_FILE DIR\n");
    return 2;
  }
  using tarvolin::gui::MainWindow;
  tarvolin::gui::Desktop desktop = tarvolin::gui::Desktop::System();
  MainWindow window({}, desktop);
  window.show();
  QApplication::processEvents();
  if (!window.OpenChmFile(argv[1])) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const QString dir = QString::fromLocal8Bit(argv[2]);
  const auto& widgets = window.Widgets();
  widgets.pages->setCurrentWidget(widgets.open.page);
  bool ok = Save(window, dir + "/window-open.png");
  // The decode page as a job shows it, halfway through.
  widgets.pages->setCurrentWidget(widgets.encode.page);
  const int total = widgets.encode.progress->maximum();
  window.Progress().SetPosition(total / 2);
  const tarvolin::ChmReader reader(argv[1]);
  window.Progress().SetCurrentFile(reader.Files()[static_cast<std::size_t>(total / 2)]);
  window.Progress().Flush();
  ok = Save(window, dir + "/window-decode.png") && ok;
  window.Progress().SetPosition(0);
  window.Progress().SetCurrentFile({});
  window.Progress().Flush();
  widgets.pages->setCurrentWidget(widgets.about.page);
  ok = Save(window, dir + "/window-about.png") && ok;
  // A dark theme, as a desktop's dark setting gives it.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(60, 60, 64));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Light, QColor(80, 80, 84));
  dark.setColor(QPalette::Midlight, QColor(66, 66, 70));
  dark.setColor(QPalette::Mid, QColor(40, 40, 42));
  dark.setColor(QPalette::Dark, QColor(25, 25, 27));
  dark.setColor(QPalette::Shadow, QColor(10, 10, 10));
  QApplication::setPalette(dark);
  widgets.pages->setCurrentWidget(widgets.open.page);
  ok = Save(window, dir + "/window-dark.png") && ok;
  return ok ? 0 : 1;
}
