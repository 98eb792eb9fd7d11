#include "cli/console_host.h"

#include <cstdio>

#include "platform/interrupt.h"
#include "platform/shell_open.h"

namespace tarvolin::cli {

TConsoleHost::TConsoleHost(TProgressPrinter& progress) : progress_(progress) {}

void TConsoleHost::Run() { queue_.Run(); }

void TConsoleHost::SetProgress(int position) { progress_.SetPosition(position); }

void TConsoleHost::SetProgressMax(int maximum) { progress_.SetMaximum(maximum); }

void TConsoleHost::SetCurrentFile(const std::string& text) { progress_.SetCurrentFile(text); }

// The console has no controls to disable while a job runs.
void TConsoleHost::SetBusy(bool) {}

bool TConsoleHost::Interactive() const { return false; }

void TConsoleHost::ShowMessage(TMessageKind kind, const std::string&, const std::string& text) {
  std::FILE* out = kind == TMessageKind::Error ? stderr : stdout;
  std::fprintf(out, "%s\n", text.c_str());
  std::fflush(out);
}

void TConsoleHost::OpenDocument(const std::string& path) { ShellOpen(path); }

// The loop in Run ends with the job itself; a request to end just notes it.
void TConsoleHost::Terminate() { terminate_requested_ = true; }

void TConsoleHost::SetCursor(TCursorKind) {}

void TConsoleHost::Synchronize(const std::function<void()>& fn) { queue_.Synchronize(fn); }

bool TConsoleHost::CancelRequested() const { return InterruptRequested(); }

void TConsoleHost::JobEnded() { queue_.Close(); }

}  // namespace tarvolin::cli
