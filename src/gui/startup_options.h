#pragma once
// The window program's own options, read before anything else:
//   tarvolin --view FILE                  read a help file in the browser
//   tarvolin [-menu] chm_文件 [目标路径]   decode at start, then end
//   tarvolin --open FILE                  only open a help file in the window
//   tarvolin --help | --version           print and end, no window
// A first parameter that begins with "--" is one of these options, never a
// help file, as in the console program.
//
// Pure functions; safe from any thread. Texts are in the system code page.

#include <string>
#include <vector>

namespace tarvolin::gui {

struct StartupOptions {
  enum class Kind {
    kWindow,   // the window, with the decode run's command line (maybe empty)
    kOpen,     // the window, with file opened in it
    kView,     // no main window: the reading copy of file, opened in the browser
    kHelp,     // print the usage, exit 0
    kVersion,  // print the version, exit 0
    kWrong,    // print error, exit 2
  };
  Kind kind = Kind::kWindow;
  std::vector<std::string> params;  // kWindow: the parameters as given
  std::string file;                 // kOpen, kView: the help file
  std::string error;                // kWrong: what is wrong, for standard error
};

// params: the parameters after the program's own path.
StartupOptions ReadStartupOptions(const std::vector<std::string>& params);

// The text that --help prints, ending in a line break.
std::string StartupUsage();
// The usage line printed under a wrong option, ending in a line break.
std::string ShortUsage();
// The text that --version prints, ending in a line break.
std::string StartupVersion();

// Exit status of a program that was given wrong options.
inline constexpr int kExitWrongOptions = 2;

}  // namespace tarvolin::gui
