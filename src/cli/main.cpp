// tarvolin-cli: decodes a help file on the console; see --help.

#include <clocale>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  // The locale gives the system code page and the thousands separator.
  std::setlocale(LC_ALL, "");
  return tarvolin::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
