#pragma once
// The command line "[-menu] chm_文件 [目标路径]": which parameter is the help
// file, which the target folder, and whether the menu is wanted. Shared by
// the console front end and the window program.
//
// Parameters are those after the program's own path, in the system code
// page. Pure functions apart from PrepareTargetFolder, which creates
// folders; safe from any thread.

#include <string>
#include <vector>

namespace tarvolin {

// True when a parameter is "-" followed by "menu" in any letter case. Only
// "-" introduces the switch ("/menu" is none).
bool CheckMenuSwitch(const std::vector<std::string>& params);

struct CommandLineRun {
  bool create_menu = false;
  std::string help_file;  // empty when the parameter is missing
  std::string target;     // the folder to decode into; see ReadCommandLine
};

// With the switch the help file is parameter 2 and the target parameter 3,
// otherwise parameters 1 and 2, wherever the switch stands. Without a
// target the help file's folder is taken (empty for a bare file name, which
// means the current folder).
CommandLineRun ReadCommandLine(const std::vector<std::string>& params);

// True when a file (not a folder) exists at path.
bool HelpFileExists(const std::string& path);

// Creates the target folder with its missing parents and returns it; when
// it cannot be made, returns the help file's folder instead.
std::string PrepareTargetFolder(const CommandLineRun& run);

}  // namespace tarvolin
