/*
 * Either empties the reading-copy cache or shows a help file's reading copy. RunView checks the
 * file and builds the ReadingCopy from the cache settings. Only when the copy is not ready does it
 * open a reader, run DecodeCopy and then Finish. The page is then printed and handed to the shell.
 */
#include "cli/view_command.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/cache_settings.h"
#include "app/command_line.h"
#include "app/decode_job.h"
#include "app/job_messages.h"
#include "app/reading_copy.h"
#include "cli/console_host.h"
#include "cli/console_output.h"
#include "cli/decode_command.h"
#include "cli/progress_printer.h"
#include "platform/interrupt.h"
#include "platform/shell_open.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::cli {

namespace {

int ClearCache() {
  const CacheSettings settings = ReadCacheSettings();
  for (const std::string& warning : settings.warnings) PrintWarning(warning);
  std::error_code error;
  // The error_code overload keeps an unreadable folder from throwing. A folder that does not exist
  // means nothing to remove, which still counts as success.
  if (settings.folder.empty() || !std::filesystem::exists(settings.folder, error)) {
    std::printf("no reading copies to remove\n");
    return kExitOk;
  }
  try {
    const ReadingCache cache(settings.folder, settings.limits);
    const ReadingCache::Cleared cleared = cache.Clear();
    std::printf("%zu reading %s removed from %s\n", cleared.removed,
                cleared.removed == 1 ? "copy" : "copies",
                EscapeForTerminal(cache.Folder()).c_str());
    // Copies in use are kept and only warned about; the status stays kExitOk.
    if (cleared.busy == 1) PrintWarning("1 reading copy is in use and was kept");
    if (cleared.busy > 1)
      PrintWarning(std::to_string(cleared.busy) + " reading copies are in use and were kept");
  } catch (const std::exception& e) {
    PrintError(e.what());
    return kExitCannotStart;
  }
  return kExitOk;
}

// Decodes the help file into the copy's build folder; the job's status.
// completed: every entry was handled (some may have failed).
int DecodeCopy(ReadingCopy& copy, const std::shared_ptr<ChmReader>& reader, bool& completed) {
  // Progress goes to stderr, leaving standard output for the page line that RunView prints.
  ProgressPrinter progress(stderr, ProgressPrinter::StyleFor(stderr));
  ConsoleHost host(progress);
  host.SetProgressMax(static_cast<int>(reader->Files().size()));
  DecodeJob job(reader, copy.BuildFolder(), true, host);
  host.Run();
  // Outcome and failures are read only after WaitFor, so the job has ended before anything is
  // printed.
  job.WaitFor();
  completed = job.Outcome() == JobOutcome::kCompleted;
  for (const FailedEntry& failure : job.Failures()) PrintFileError(failure.name, failure.reason);
  if (job.Outcome() == JobOutcome::kReadError)
    PrintFileError(reader->FileName(), job.ErrorReason());
  // A cancelled job returns the interrupt's own exit status when one was recorded, otherwise the
  // job's status.
  if (job.Outcome() == JobOutcome::kCancelled && InterruptExitStatus() != 0)
    return InterruptExitStatus();
  return job.ExitStatus();
}

}  // namespace

int RunView(const std::vector<std::string>& args) {
  if (args.at(0) == "--clear") return ClearCache();
  InstallInterruptHandler();
  const std::string& help_file = args[0];
  if (const std::string missing = HelpFileMissingReason(help_file); !missing.empty()) {
    std::fprintf(stderr, "%s\n", OpenErrorText().c_str());
    PrintFileError(help_file, missing);
    return kExitCannotStart;
  }
  std::optional<ReadingCopy> copy;
  try {
    copy.emplace(help_file, ReadCacheSettings());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", OpenErrorText().c_str());
    PrintError(e.what());
    return kExitCannotStart;
  }
  for (const std::string& note : copy->Notes()) PrintWarning(note);
  int status = kExitOk;
  if (!copy->Ready()) {
    const std::shared_ptr<ChmReader> reader = OpenHelpFile(help_file, ReadPlan::kEverythingInOrder);
    if (!reader) return kExitCannotStart;
    bool completed = false;
    status = DecodeCopy(*copy, reader, completed);
    // A job that failed or was stopped leaves no copy; one whose entries
    // failed in part leaves a copy with what could be read.
    if (!completed) return status;
    try {
      copy->Finish(*reader);
    } catch (const std::exception& e) {
      PrintError(e.what());
      // Finish failing after a decode counts as a partial failure, not as a failure to start.
      return kExitSomeFailed;
    }
  }
  const std::string page = copy->Page();
  std::printf("reading copy: %s\n", EscapeForTerminal(page).c_str());
  // Flushed so the page's name is out before the browser is launched.
  std::fflush(stdout);
  const ShellOpening opening = ShellOpenWatched(page);
  // A browser that cannot be started only causes a warning; the decoding's status stands.
  if (!opening.failure.empty())
    PrintWarning("cannot open the browser: " + opening.failure + "; open the page above by hand");
  return status;
}

}  // namespace tarvolin::cli
