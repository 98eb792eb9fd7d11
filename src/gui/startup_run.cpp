#include "gui/startup_run.h"

#include <cstdio>
#include <utility>

#include "app/job_messages.h"
#include "gui/about_texts.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::gui {

namespace {

// The entries that failed, one a line, as the console names them.
void PrintFailures(const DecodeJob& job) {
  for (const FailedEntry& failure : job.Failures()) {
    std::fprintf(stderr, "%s: %s\n", EscapeForTerminal(failure.name).c_str(),
                 EscapeForTerminal(failure.reason).c_str());
  }
}

}  // namespace

StartupRun::StartupRun(std::vector<std::string> params, StartupWindow window)
    : params_(std::move(params)), window_(std::move(window)) {
  if (!params_.empty()) state_ = State::kWaiting;
}

void StartupRun::OpenAtStart(std::string file) {
  open_file_ = std::move(file);
  if (!open_file_.empty()) state_ = State::kWaiting;
}

bool StartupRun::Interactive() const {
  return state_ != State::kDecoding && state_ != State::kNoJob && state_ != State::kEnded;
}

void StartupRun::StartEarly() {
  if (state_ != State::kWaiting || !open_file_.empty()) return;
  const CommandLineRun run = ReadCommandLine(params_);
  // A job with the menu builds it on this thread first: begun now, it would
  // keep the window from being drawn, and it would gain nothing.
  if (run.create_menu) return;
  // Nobody can close the window yet, so the opening cannot be interrupted.
  // The job reads every file next: decoding starts with the opening.
  if (!window_.open_help_file(run.help_file, false, ReadPlan::kEverythingInOrder)) return;
  window_.set_create_menu(run.create_menu);
  StartJob(run);
}

void StartupRun::Run() {
  if (state_ != State::kWaiting) return;
  if (!open_file_.empty()) {
    // A file opened to be looked at: the page with its name, title, size
    // and count.
    state_ = State::kLeft;
    if (OpenNamed(open_file_)) window_.show_page(StartupPage::kOpen);
    return;
  }
  const CommandLineRun run = ReadCommandLine(params_);
  window_.set_create_menu(run.create_menu);
  // From here the run decodes and then ends the program. Closing the window
  // before that end, even while the help file is being opened (its walk
  // lets the window take events), stops the run and fails it.
  state_ = HelpFileExists(run.help_file) ? State::kOpening : State::kLeft;
  if (!OpenNamed(run.help_file)) {
    state_ = State::kLeft;  // the window stays for interactive use
    return;
  }
  if (window_.closed()) return;
  StartJob(run);
}

bool StartupRun::OpenNamed(const std::string& file) {
  if (file.empty()) {
    kErrors.Error("no help file given (try --help)");
    return false;
  }
  if (!HelpFileExists(file)) {
    kErrors.Error(file + ": no such file");
    // The window says so too: a user who started it from a desktop entry
    // or a file manager sees no standard error.
    window_.show_open_error(file, SystemText(texts::kNoSuchFile));
    return false;
  }
  if (window_.open_help_file(file, true, ReadPlan::kAsNeeded)) return true;
  if (const std::string why = window_.last_open_error(); !why.empty()) kErrors.FileError(file, why);
  return false;
}

void StartupRun::StartJob(const CommandLineRun& run) {
  kErrors.Warning(IgnoredParametersWarning(run));
  std::string output_dir = window_.output_folder();
  if (!run.target.empty()) {
    // The target folder, made with its parents; the help file's folder when
    // it cannot be made, which the warning says.
    const TargetFolder target = PrepareTargetFolder(run);
    kErrors.Warning(target.warning);
    output_dir = target.folder;
    window_.set_output_folder(output_dir);
  }
  state_ = State::kDecoding;
  window_.start_job(output_dir, window_.create_menu());
  // No job could start (its message has been shown): the window stays.
  if (!window_.busy()) state_ = State::kNoJob;
}

void StartupRun::PrintMessage(const JobMessage& message) const {
  std::FILE* out = message.kind == MessageKind::kError ? stderr : stdout;
  std::fprintf(out, "%s\n", EscapeLinesForTerminal(message.whole).c_str());
  std::fflush(out);
}

void StartupRun::PrintEnd(const DecodeJob* job, const ChmReader* reader) {
  if (state_ == State::kDecoding) state_ = State::kEnded;
  if (job == nullptr) return;
  PrintFailures(*job);
  if (job->Outcome() == JobOutcome::kCompleted) {
    std::printf("%s\n", CompletionSummary(job->Written(), job->Failures().size()).c_str());
    std::fflush(stdout);
  } else if (job->Outcome() == JobOutcome::kReadError && reader != nullptr) {
    kErrors.FileError(reader->FileName(), job->ErrorReason());
  }
}

void StartupRun::PrintInterrupted(const DecodeJob* job, const ChmReader* reader) const {
  if (job != nullptr) PrintFailures(*job);
  if (reader != nullptr) {
    kErrors.Error("interrupted: " + std::to_string(job != nullptr ? job->Written() : 0) + " of " +
                  std::to_string(reader->Files().size()) + " files written");
  }
}

}  // namespace tarvolin::gui
