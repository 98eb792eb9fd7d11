#include "cli/decode_command.h"

#include "cli/file_commands.h"

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/decode_job.h"
#include "app/job_messages.h"
#include "cli/console_host.h"
#include "cli/console_output.h"
#include "cli/progress_printer.h"
#include "platform/interrupt.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::cli {

namespace {

// After the job: what went wrong on standard error, the result on standard
// output.
void ReportJob(const DecodeJob& job, const ChmReader& reader) {
  for (const FailedEntry& failure : job.Failures()) PrintFileError(failure.name, failure.reason);
  switch (job.Outcome()) {
    case JobOutcome::kCompleted:
      std::printf(
          "%s\n",
          EscapeLinesForTerminal(CompletionSummary(job.Written(), job.Failures().size())).c_str());
      break;
    case JobOutcome::kReadError:
      PrintFileError(reader.FileName(), job.ErrorReason());
      break;
    case JobOutcome::kCancelled:
      PrintError("interrupted: " + std::to_string(job.Written()) + " of " +
                 std::to_string(reader.Files().size()) + " files written");
      break;
    default:
      break;  // the menu's failure has been shown with its reason
  }
  std::fflush(stdout);
}

}  // namespace

int RunDecode(const std::vector<std::string>& params) {
  // From here on Ctrl-C, SIGTERM and SIGHUP only ask to stop; the job stops
  // before its next file.
  InstallInterruptHandler();
  const CommandLineRun run = ReadCommandLine(params);
  PrintWarning(IgnoredParametersWarning(run));
  if (run.help_file.empty()) {
    PrintError("no help file given (try --help)");
    return kExitCannotStart;
  }
  if (const std::string missing = HelpFileMissingReason(run.help_file); !missing.empty()) {
    std::fprintf(stderr, "%s\n", OpenErrorText().c_str());
    PrintFileError(run.help_file, missing);
    return kExitCannotStart;
  }
  const std::shared_ptr<ChmReader> reader =
      OpenHelpFile(run.help_file, ReadPlan::kEverythingInOrder);
  if (!reader) return kExitCannotStart;
  const TargetFolder target = PrepareTargetFolder(run);
  PrintWarning(target.warning);
  PrintInfo(*reader);

  ProgressPrinter progress(stderr, ProgressPrinter::StyleFor(stderr));
  ConsoleHost host(progress);
  // As a window does when it opens a help file: the bar's range is the list.
  host.SetProgressMax(static_cast<int>(reader->Files().size()));
  DecodeJob job(reader, target.folder, run.create_menu, host);
  host.Run();
  job.WaitFor();
  ReportJob(job, *reader);
  ReportFramesDecoded(*reader);
  // A stopped job tells which signal stopped it, as a shell would.
  if (job.Outcome() == JobOutcome::kCancelled && InterruptExitStatus() != 0) {
    return InterruptExitStatus();
  }
  return job.ExitStatus();
}

}  // namespace tarvolin::cli
