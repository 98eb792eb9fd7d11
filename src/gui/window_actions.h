#pragma once
// The window's four actions and their enabling
// rules, apart from what they do (main_window.cpp).
//
// Ownership: the actions are Qt children of the window. Threads: main
// thread only; EnablingFor is a pure function.

#include <QString>

class QAction;
class QPushButton;
class QWidget;

namespace tarvolin::gui {

struct WindowActions {
  QAction* open_file = nullptr;    // actOpenFile, "打开(&O)..."
  QAction* open_folder = nullptr;  // actOpenFolder, "打开文件夹"
  QAction* go = nullptr;           // actGo, "执行"
  QAction* help = nullptr;         // actHelp, F1, carried by no control
};

// Makes the actions; actHelp's shortcut works on every page of the window.
WindowActions CreateActions(QWidget& window);

// A button that carries an action: the action's text and enabled state, and
// a click triggers it.
void BindButton(QPushButton& button, QAction& action);

// What the rules look at.
struct WindowState {
  bool has_reader = false;  // a help file is open
  bool busy = false;        // a job runs
  bool opening = false;     // a help file is being opened
  QString folder_text;      // the output-folder box's text, as typed
};

// What they decide. EditDir and lFolder follow go.
struct Enabling {
  bool open_file = true;
  bool go = false;
  bool open_folder = false;
};

// Go when a help file is open and no job runs; open folder also
// needs a folder text that is not blank. Opening a help file is refused
// while a job runs or another file is being opened, so that a running job
// never loses its reader.
Enabling EnablingFor(const WindowState& state);

}  // namespace tarvolin::gui
