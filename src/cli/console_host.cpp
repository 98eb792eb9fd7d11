#include "cli/console_host.h"

#include <cstdio>

#include "platform/interrupt.h"
#include "platform/shell_open.h"
#include "platform/terminal_text.h"

namespace tarvolin::cli {

namespace {

// About the pace at which the progress printer redraws its line.
constexpr std::chrono::milliseconds kProgressInterval{100};

}  // namespace

ConsoleHost::ConsoleHost(ProgressPrinter& progress) : progress_(progress) {}

void ConsoleHost::Run() { queue_.Run(); }

void ConsoleHost::SetProgress(int position) { progress_.SetPosition(position); }

void ConsoleHost::SetProgressMax(int maximum) { progress_.SetMaximum(maximum); }

void ConsoleHost::SetCurrentFile(const std::string& text) {
  progress_.SetCurrentFile(EscapeForTerminal(text));
}

// The console has no controls to disable while a job runs.
void ConsoleHost::SetBusy(bool) {}

bool ConsoleHost::Interactive() const { return false; }

void ConsoleHost::ShowMessage(MessageKind kind, const std::string&, const std::string& text) {
  std::FILE* out = kind == MessageKind::kError ? stderr : stdout;
  std::fprintf(out, "%s\n", EscapeLinesForTerminal(text).c_str());
  std::fflush(out);
}

void ConsoleHost::OpenDocument(const std::string& path) { ShellOpen(path); }

// The loop in Run ends with the job itself; a request to end just notes it.
void ConsoleHost::Terminate() { terminate_requested_ = true; }

void ConsoleHost::SetCursor(CursorKind) {}

void ConsoleHost::Synchronize(const std::function<void()>& fn) { queue_.Synchronize(fn); }

void ConsoleHost::PublishProgress(int position, const std::string& current_file) {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_published_ < kProgressInterval) return;
  last_published_ = now;
  Synchronize([&] {
    SetProgress(position);
    SetCurrentFile(current_file);
  });
}

bool ConsoleHost::CancelRequested() const { return InterruptRequested(); }

void ConsoleHost::JobEnded() { queue_.Close(); }

}  // namespace tarvolin::cli
