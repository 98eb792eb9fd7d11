#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace tarvolin {

namespace {

constexpr const char* kOpener = "xdg-open";

// The opener's full path from PATH, looked up before forking because the
// child of a threaded process may only make async-signal-safe calls.
std::string FindOpener() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry of PATH stands for the current folder.
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate.append("/").append(kOpener);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

void ShellOpen(const std::string& target) {
  const std::string opener = FindOpener();
  if (opener.empty()) return;
  char* const argv[] = {const_cast<char*>(kOpener), const_cast<char*>(target.c_str()), nullptr};
  // Fork twice: the grandchild runs the opener in its own session and is
  // adopted by init, so nobody has to wait for it; the child ends at once.
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      execv(opener.c_str(), argv);
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace tarvolin
