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

#include "dark_palette.h"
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
  QApplication::setPalette(tarvolin::test::DarkPalette());
  widgets.pages->setCurrentWidget(widgets.open.page);
  ok = Save(window, dir + "/window-dark.png") && ok;
  return ok ? 0 : 1;
}
