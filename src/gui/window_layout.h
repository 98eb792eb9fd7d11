#pragma once
// The window's components at their places: the top
// strip with the logo and the banner, and the page control with its three
// pages. Building them gives every component its place, size, text, colour
// and settings; what they do is wired by the window (main_window.cpp).
//
// Components carry their form names as object names ("btnOpen", "lName"),
// so that tests and the screenshots can find them.
//
// Ownership: every component is a Qt child of the window. Threads: main
// thread only.

#include <QString>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tarvolin::gui {

class ClickLabel;
class ElidedLabel;
class FolderEdit;
struct Desktop;

// The client area of the window, in device-independent pixels.
inline constexpr int kClientWidth = 366;
inline constexpr int kClientHeight = 234;

struct TopStrip {
  ClickLabel* logo = nullptr;    // Image1
  ClickLabel* banner = nullptr;  // Image3
};

struct OpenPage {
  QWidget* page = nullptr;  // tabOpen
  QPushButton* open = nullptr;
  QGroupBox* info = nullptr;
  ElidedLabel* name = nullptr;
  ElidedLabel* title = nullptr;
  ElidedLabel* size = nullptr;
  ElidedLabel* count = nullptr;
};

struct EncodePage {
  QWidget* page = nullptr;  // tabEncode
  QPushButton* go = nullptr;
  QPushButton* open_folder = nullptr;   // Button2
  ElidedLabel* current_file = nullptr;  // lProcess
  QProgressBar* progress = nullptr;
  QLabel* folder_label = nullptr;  // lFolder
  FolderEdit* folder = nullptr;    // EditDir
  QCheckBox* create_menu = nullptr;
};

struct AboutPage {
  QWidget* page = nullptr;      // tabAbout
  QLabel* symbol = nullptr;     // Image2, the question mark
  QLabel* usage = nullptr;      // Label2
  ClickLabel* site = nullptr;   // Label7
  ClickLabel* forum = nullptr;  // Label8
};

struct WindowWidgets {
  TopStrip top;
  QTabWidget* pages = nullptr;  // PControl
  OpenPage open;
  EncodePage encode;
  AboutPage about;
};

// Builds every component into window and sets the window's fixed size and
// font. The desktop table is borrowed by the folder box. The pictures are
// left to DrawWindowPictures.
WindowWidgets BuildWindowLayout(QWidget& window, const Desktop& desktop);
// Draws the logo and the About page's symbol at their labels' pixel density.
// The window does so when it is first shown: a command-line job that starts
// before then does not wait for them.
void DrawWindowPictures(const WindowWidgets& widgets);

}  // namespace tarvolin::gui
