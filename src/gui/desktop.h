#pragma once
// Desktop: what the window asks of the desktop around it: opening
// addresses and documents, modal messages and the file and folder dialogs.
//
// The window reaches these only through this table, so that tests can put
// recorders in their place; Desktop::System() gives the real ones.
//
// Threads: main thread only.

#include <QFileDialog>
#include <QString>
#include <QUrl>
#include <functional>

#include "app/job_host.h"

class QWidget;

namespace tarvolin::gui {

struct Desktop {
  // Opens a web address or a local file with its default program; fire and
  // forget.
  std::function<void(const QUrl& url)> open_url;
  // Opens a local document (the menu page) with its default program;
  // failed(why) is called, at once or later, when it could not be opened.
  std::function<void(const QString& path, std::function<void(const QString& why)> failed)>
      open_document;
  // A modal message box with an OK button and the kind's icon; informative
  // shows beneath the text (empty: nothing), details behind the box's
  // details button (empty: no button).
  std::function<void(QWidget* parent, MessageKind kind, const QString& caption, const QString& text,
                     const QString& informative, const QString& details)>
      show_message;
  // The file-open dialog, starting in the folder start (empty: the
  // current folder); the chosen help file, or empty when cancelled.
  std::function<QString(QWidget* parent, const QString& start)> choose_help_file;
  // The folder dialog, starting at start; the chosen folder, or empty.
  std::function<QString(QWidget* parent, const QString& start)> choose_folder;
  // A yes/no question; true for yes.
  std::function<bool(QWidget* parent, const QString& question)> confirm;

  // The real desktop: QDesktopServices, the system's opener, QMessageBox,
  // QFileDialog.
  static Desktop System();
};

// The folder dialog of the output-folder box: Qt's own dialog, whose texts
// follow the interface's language. Unlike Qt's default it takes a typed
// folder that does not exist yet (instead of "Directory not found"); the
// box asks before it makes one.
class FolderDialog final : public QFileDialog {
 public:
  FolderDialog(QWidget* parent, const QString& start);
  // The folder chosen once the dialog has been accepted; it may be missing.
  QString Chosen() const;
  // What the dialog's Choose button and Enter do.
  void accept() override;

 private:
  QString missing_;  // a typed folder that does not exist, once accepted
};

// Sets up the file-open dialog: one filter, "HTML帮助(*.chm)",
// existing files only, and a size in which its detail columns (size, type,
// date) show whole in the interface's language.
void ConfigureOpenDialog(QFileDialog& dialog);

}  // namespace tarvolin::gui
