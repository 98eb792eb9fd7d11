// tarvolin-cli: decodes a help file on the console; see --help.

#include <clocale>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/large_page_heap.h"

int main(int argc, char** argv) {
  // Before anything allocates much, and before any thread starts.
  tarvolin::PutHeapOnLargePages();
  // The system's messages (strerror) in the user's language and character
  // set. The code page and the thousands separator are asked of the locale
  // where they are needed; loading the other categories would cost more
  // than opening a small help file.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  return tarvolin::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
