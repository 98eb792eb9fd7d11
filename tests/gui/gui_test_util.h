#pragma once
// Helpers of the window tests: a desktop that records instead of opening
// anything, the test help files, and waiting on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/desktop.h"
#include "gui/main_window.h"
#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin::test {

inline std::string ChmFile(const std::string& name) {
  return std::string(TARVOLIN_TEST_DATA) + "/chm/" + name + ".chm";
}
inline std::string SampleFile() {
  return std::string(TARVOLIN_TEST_DATA) + "/../../samples/tarvolin-sample.chm";
}

// Starts the window program with arguments, in the test's environment with
// the given variables set (those given an empty value are removed).
inline void StartWindowProgram(QProcess& program, const QStringList& arguments,
                               const std::vector<std::pair<QString, QString>>& variables) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : variables) {
    if (value.isEmpty()) {
      environment.remove(name);
    } else {
      environment.insert(name, value);
    }
  }
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVOLIN_BIN_DIR "/tarvolin"), arguments);
}

// Records what the window asks of the desktop; answers from its fields.
struct RecordingDesktop {
  std::vector<QUrl> opened;
  // "Error|caption|text" or "Information|caption|text".
  QStringList messages;
  // What each message shows beneath its text, and behind its details button.
  QStringList beneath;
  QStringList details;
  // When set, opening a document fails with this reason.
  QString document_failure;
  QString help_file_to_choose;
  QStringList help_file_dialog_starts;  // the folder each open dialog started in
  QString folder_to_choose;
  bool confirm_answer = true;
  // When set, it answers the questions instead of confirm_answer.
  std::function<bool(QWidget*, const QString&)> confirm_with;
  int questions = 0;

  gui::Desktop Make() {
    gui::Desktop desktop;
    desktop.open_url = [this](const QUrl& url) { opened.push_back(url); };
    desktop.open_document = [this](const QString& path,
                                   const std::function<void(const QString&)>& failed) {
      opened.push_back(QUrl::fromLocalFile(path));
      if (!document_failure.isEmpty()) failed(document_failure);
    };
    desktop.show_message = [this](QWidget*, MessageKind kind, const QString& caption,
                                  const QString& text, const QString& informative,
                                  const QString& more) {
      messages << (kind == MessageKind::kError ? QStringLiteral("Error|")
                                               : QStringLiteral("Information|")) +
                      caption + QLatin1Char('|') + text;
      beneath << informative;
      details << more;
    };
    desktop.choose_help_file = [this](QWidget*, const QString& start) {
      help_file_dialog_starts << start;
      return help_file_to_choose;
    };
    desktop.choose_folder = [this](QWidget*, const QString&) { return folder_to_choose; };
    desktop.confirm = [this](QWidget* parent, const QString& question) {
      ++questions;
      return confirm_with ? confirm_with(parent, question) : confirm_answer;
    };
    return desktop;
  }
};

// A help file of `count` one-byte pages in folders of a thousand, plus its
// #SYSTEM: large enough that opening and decoding it take a moment.
inline std::string WriteManyPagesHelpFile(const std::string& file, int count) {
  ChmWriter writer;
  writer.AddFile("/#SYSTEM", SystemFile({{3, std::string("Many\0", 5)}}), Section::Uncompressed);
  for (int i = 0; i < count; ++i) {
    writer.AddFile("/p" + std::to_string(i / 1000) + "/f" + std::to_string(i) + ".htm", "x",
                   Section::Uncompressed);
  }
  WriteFileBytes(file, writer.Build());
  return file;
}

// Runs the event loop until done() holds or the time is up; true when it
// holds.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

// A window over a recording desktop, shown, its start-up run done.
struct WindowFixture {
  RecordingDesktop desktop;
  std::unique_ptr<gui::MainWindow> window;

  explicit WindowFixture(std::vector<std::string> params = {}) {
    window = std::make_unique<gui::MainWindow>(std::move(params), desktop.Make());
    window->show();
    QCoreApplication::processEvents();
  }
};

}  // namespace tarvolin::test
