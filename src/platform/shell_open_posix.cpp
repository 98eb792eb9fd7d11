#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Runs in a child of a threaded process: async-signal-safe calls only.
[[noreturn]] void RunOpener(const std::string& opener, char* const argv[]) {
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  execv(opener.c_str(), argv);
  _exit(127);
}

// The opener, run by a grandchild in a session of its own. Without `report`
// (a pipe's writing end) the child ends at once and the grandchild is adopted
// by init, so nobody waits for it. With it the child waits for the
// grandchild and writes its wait status there; it is not waited for
// either: the caller collects it when it reads the status. The child runs
// in the new session too, so it outlives the program like the opener.
pid_t StartOpener(const std::string& opener, const std::string& target, int report) {
  char* const argv[] = {const_cast<char*>(kOpener), const_cast<char*>(target.c_str()), nullptr};
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const pid_t grandchild = fork();
  if (grandchild == 0) RunOpener(opener, argv);
  if (report < 0 || grandchild < 0) _exit(grandchild < 0 ? 1 : 0);
  int status = 0;
  while (waitpid(grandchild, &status, 0) < 0 && errno == EINTR) {
  }
  // A program that has ended meanwhile no longer reads: SIGPIPE ends us.
  (void)!write(report, &status, sizeof status);
  _exit(0);
}

}  // namespace

void ShellOpen(const std::string& target) {
  const std::string opener = FindOpener();
  if (opener.empty()) return;
  const pid_t child = StartOpener(opener, target, -1);
  if (child < 0) return;
  int status = 0;
  waitpid(child, &status, 0);
}

ShellOpening ShellOpenWatched(const std::string& target) {
  ShellOpening opening;
  const std::string opener = FindOpener();
  if (opener.empty()) {
    opening.failure = std::string(kOpener) + " is not installed";
    return opening;
  }
  int ends[2];
  // Close-on-exec: neither the opener nor what it starts holds the pipe,
  // so it tells the opener's end, not its browser's.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    opening.failure = std::string("cannot start ") + kOpener + ": " + std::strerror(errno);
    return opening;
  }
  const pid_t child = StartOpener(opener, target, ends[1]);
  const int err = errno;
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    opening.failure = std::string("cannot start ") + kOpener + ": " + std::strerror(err);
    return opening;
  }
  opening.ended = ends[0];
  opening.watcher = child;
  return opening;
}

std::string FinishShellOpen(ShellOpening& opening) {
  if (opening.ended < 0) return opening.failure;
  int status = 0;
  ssize_t got = 0;
  do {
    got = read(opening.ended, &status, sizeof status);
  } while (got < 0 && errno == EINTR);
  close(opening.ended);
  opening.ended = -1;
  if (opening.watcher > 0) {
    while (waitpid(opening.watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
    opening.watcher = -1;
  }
  // The watcher ended without a word (it was killed): nothing to say.
  if (got != static_cast<ssize_t>(sizeof status)) return {};
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return {};
    if (code == 127) return std::string(kOpener) + " could not be run";
    return std::string(kOpener) + " ended with status " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) {
    return std::string(kOpener) + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return {};
}

}  // namespace tarvolin
