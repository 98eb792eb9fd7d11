#pragma once
// The command line "[-menu] chm_文件 [目标路径]": which parameter is the help
// file, which the target folder, and whether the menu is wanted. Shared by
// the console front end and the window program.
//
// Parameters are those after the program's own path, in the system code
// page. Pure functions apart from PrepareTargetFolder, which creates
// folders; safe from any thread. What a run ignores or has to change comes
// back as warnings (plain text in the system code page, without a program
// name or a line end) for the front end to show.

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
  // Parameters that are neither the switch, the help file nor the target,
  // such as extra ones after the target; the run ignores them.
  std::vector<std::string> ignored;
};

// With the switch the help file is parameter 2 and the target parameter 3,
// otherwise parameters 1 and 2, wherever the switch stands. Without a
// target the help file's folder is taken (empty for a bare file name, which
// means the current folder).
CommandLineRun ReadCommandLine(const std::vector<std::string>& params);

// True when a file (not a folder) exists at path.
bool HelpFileExists(const std::string& path);

// Why a help file named on the command line cannot be opened before trying:
// "no such file", "is a folder, not a help file", or empty when it is there.
std::string HelpFileMissingReason(const std::string& path);

// The warning that names the ignored parameters; empty when there are none.
std::string IgnoredParametersWarning(const CommandLineRun& run);

struct TargetFolder {
  std::string folder;   // where the job writes
  std::string warning;  // empty, or what could not be created, why, and where it writes instead
};

// Creates the target folder with its missing parents and takes it; when it
// cannot be made, takes the help file's folder instead and says so.
TargetFolder PrepareTargetFolder(const CommandLineRun& run);

}  // namespace tarvolin
