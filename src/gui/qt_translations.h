#pragma once
// Qt's own texts (the buttons and labels of the file and folder dialogs and
// of the message boxes) in the interface's language, Simplified Chinese, so
// that no English stands inside the Chinese window.
//
// Threads: main thread, after the application object has been made.

class QObject;
class QTranslator;

namespace tarvolin::gui {

// Loads Qt's own translations for Simplified Chinese from Qt's translations
// folder (Debian: qt6-translations-l10n) and installs them; the translator
// is a child of owner. Null, and Qt's English texts stay, when they are not
// installed on this system.
QTranslator* InstallQtTranslations(QObject& owner);

}  // namespace tarvolin::gui
