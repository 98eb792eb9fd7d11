#pragma once
// The console front end's commands, chosen from the command line.

#include <string>
#include <vector>

namespace tarvolin::cli {

// Runs the command that the parameters (those after the program's path)
// name, or the decoding run when the first parameter is no command, and
// returns the exit status.
int RunCommandLine(const std::vector<std::string>& params);

}  // namespace tarvolin::cli
