#include "gui/window_actions.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include "gui/about_texts.h"
#include "gui/qt_text.h"

namespace tarvolin::gui {

namespace {

QAction* MakeAction(QWidget& window, const char* name, std::string_view text) {
  auto* action = new QAction(FromUtf8(text), &window);
  action->setObjectName(QString::fromLatin1(name));
  window.addAction(action);
  return action;
}

// Blank as the core counts it (common/blank_text.h: every character of code
// 0 to 32), looked at in UTF-16: the rules run whenever the window becomes
// idle, and a conversion each time would cost more than the test.
bool IsBlankFolder(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 32) return false;
  }
  return true;
}

}  // namespace

WindowActions CreateActions(QWidget& window) {
  WindowActions actions;
  actions.open_file = MakeAction(window, "actOpenFile", texts::kOpenFile);
  // Ctrl+O from any page, as desktop programs open files.
  actions.open_file->setShortcut(QKeySequence::Open);
  actions.open_file->setShortcutContext(Qt::WindowShortcut);
  actions.open_folder = MakeAction(window, "actOpenFolder", texts::kOpenFolder);
  actions.go = MakeAction(window, "actGo", texts::kGo);
  actions.help = MakeAction(window, "actHelp", "actHelp");
  actions.help->setShortcut(QKeySequence(Qt::Key_F1));
  actions.help->setShortcutContext(Qt::WindowShortcut);
  return actions;
}

void BindButton(QPushButton& button, QAction& action) {
  auto sync = [&button, &action] {
    button.setText(action.text());
    button.setEnabled(action.isEnabled());
  };
  sync();
  QObject::connect(&action, &QAction::changed, &button, sync);
  QObject::connect(&button, &QPushButton::clicked, &action, [&action] { action.trigger(); });
}

Enabling EnablingFor(const WindowState& state) {
  Enabling enabling;
  enabling.open_file = !state.busy && !state.opening;
  enabling.go = state.has_reader && !state.busy && !state.opening;
  enabling.open_folder = enabling.go && !IsBlankFolder(state.folder_text);
  return enabling;
}

}  // namespace tarvolin::gui
