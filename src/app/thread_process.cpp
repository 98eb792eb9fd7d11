/*
 * Runs one decoding job on a worker thread. The constructor marks the host busy and starts
 * Execute. Execute optionally builds the menu on the host's thread, then writes every listed entry
 * under the base folder and reports through host callbacks run by Synchronize. A failed entry is
 * collected in FFailures and does not stop the job, while a menu failure or an extraction
 * exception ends it with an error outcome. The destructor requests a stop, joins the thread and
 * clears busy, and ExitStatus maps the outcome to a process status.
 */
#include "app/thread_process.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/job_paths.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() { return std::generic_category().message(errno); }

std::string DescribeCurrentException() {
  try {
    // Rethrows the exception currently being handled so its message can be read; it must only be
    // called inside a catch block, as every use here is.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

TThreadProcess::TThreadProcess(std::shared_ptr<TChmReader> reader, std::string output_dir,
                               bool create_menu, TJobHost& host)
    : FOutputDir(std::move(output_dir)),
      FReader(std::move(reader)),
      FCreateMenu(create_menu),
      FHost(host) {
  // Busy is set before the thread starts and reset if the thread cannot be created, so a job that
  // never ran does not leave the host busy.
  FHost.SetBusy(true);
  try {
    FThread = std::thread([this] { Execute(); });
  } catch (...) {
    FHost.SetBusy(false);
    throw;
  }
}

TThreadProcess::~TThreadProcess() {
  // StopRequested sees this flag between entries, so the join below waits for the entry being
  // written to end rather than for the whole list.
  FStopRequested = true;
  WaitFor();
  FHost.SetBusy(false);
}

void TThreadProcess::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

int TThreadProcess::ExitStatus() const {
  switch (FOutcome) {
    case TJobOutcome::Completed:
      // A completed run exits 0 only when no entry failed. Menu and read errors, and any other
      // outcome but Cancelled, give 1.
      return FFailures.empty() ? 0 : 1;
    case TJobOutcome::Cancelled:
      return 130;
    default:
      return 1;
  }
}

bool TThreadProcess::StopRequested() const {
  return FStopRequested || FHost.CancelRequested();
}

void TThreadProcess::Execute() {
  bool menu_built = true;
  if (FCreateMenu) {
    try {
      // BuildMenu runs on the host's thread through Synchronize, and an exception reaching here is
      // recorded as a menu error with its message.
      FHost.Synchronize([this] { BuildMenu(); });
    } catch (...) {
      FErrorReason = DescribeCurrentException();
      FOutcome = TJobOutcome::MenuError;
      menu_built = false;
    }
  }
  if (!menu_built) {
    ReportFailure(&TThreadProcess::ShowMenuError);
  } else {
    // Extraction starts only after the menu, when one was asked for, has been built.
    const std::string base_folder = BaseFolder(FOutputDir, FReader->FileName());
    try {
      if (ExtractAll(base_folder)) {
        FOutcome = TJobOutcome::Completed;
        FHost.Synchronize([this] { FinishJob(); });
      } else {
        FOutcome = TJobOutcome::Cancelled;
        FHost.Synchronize([this] { ShowCancelled(); });
      }
    } catch (...) {
      FErrorReason = DescribeCurrentException();
      FOutcome = TJobOutcome::ReadError;
      ReportFailure(&TThreadProcess::ShowReadError);
    }
  }
  // Reached on every path, after the outcome is set and its message step has run.
  FHost.JobEnded();
}

void TThreadProcess::ReportFailure(void (TThreadProcess::*step)()) {
  try {
    // Swallowing the exception keeps Execute going, so JobEnded is still called.
    FHost.Synchronize([this, step] { (this->*step)(); });
  } catch (...) {
    // The host can no longer show anything; the outcome still tells.
  }
}

bool TThreadProcess::ExtractAll(const std::string& base_folder) {
  FSaved = 0;
  FTotal = static_cast<std::int32_t>(FReader->Files().size());
  for (std::int32_t i = 0; i < FTotal; ++i) {
    // Checked only between entries: a file is always written whole.
    if (StopRequested()) return false;
    FIndex = i;
    // Progress shows the index and name of the entry about to be written, before it is written.
    FHost.Synchronize([this] { UpdateProgress(); });
    ExtractEntry(base_folder, FReader->Files()[static_cast<std::size_t>(i)]);
    // FSaved counts entries handled, including those recorded as failures; FWritten counts only
    // successful writes.
    ++FSaved;
  }
  return true;
}

void TThreadProcess::ExtractEntry(const std::string& base_folder, const std::string& entry) {
  const TMappedPath mapped = MapInternalPath(base_folder, entry);
  if (mapped.Refused()) {
    // A refused name is recorded with its reason and skipped, and the loop goes on with the next
    // entry.
    FFailures.push_back({entry, mapped.refusal});
    return;
  }
  // Checked before any folder is made, so that no folder appears outside
  // either; the names themselves can no longer climb.
  std::string outside = CheckStaysInside(fs::path(base_folder), mapped.target);
  if (!outside.empty()) {
    FFailures.push_back({entry, std::move(outside)});
    return;
  }
  std::error_code ignored;  // a folder that fails shows as the failed write below
  fs::create_directories(mapped.target.parent_path(), ignored);
  try {
    WriteEntry(entry, mapped.target.string());
    ++FWritten;
  } catch (...) {
    FFailures.push_back({entry, DescribeCurrentException()});
  }
}

void TThreadProcess::WriteEntry(const std::string& entry, const std::string& target) {
  // The entry is read under its name exactly as listed.
  SaveBytesToFile(target, FReader->ReadStream(entry));
}

void TThreadProcess::UpdateProgress() {
  FHost.SetProgress(FIndex);
  FHost.SetCurrentFile(FReader->Files()[static_cast<std::size_t>(FIndex)]);
}

void TThreadProcess::FinishJob() {
  FHost.SetBusy(false);
  // An interactive host gets a summary and, when a menu was made, opens the frameset page;
  // otherwise the host is told to terminate.
  if (FHost.Interactive()) {
    FHost.ShowMessage(TMessageKind::Information, DoneCaption(),
                      CompletionMessage(FWritten, FFailures));
    if (FCreateMenu) FHost.OpenDocument(FramesetPage(FOutputDir, FReader->FileName()));
  } else {
    FHost.Terminate();
  }
  ClearProgress();
}

void TThreadProcess::ShowReadError() {
  FHost.ShowMessage(TMessageKind::Error, ErrorCaption(), ReadErrorText());
  FHost.SetBusy(false);
  ClearProgress();
}

void TThreadProcess::ShowMenuError() {
  FHost.SetCursor(TCursorKind::Default);
  FHost.ShowMessage(TMessageKind::Error, ErrorCaption(), MenuErrorText(FErrorReason));
  FHost.SetBusy(false);
  ClearProgress();
  // Unlike ShowReadError, this also ends a non-interactive host.
  if (!FHost.Interactive()) FHost.Terminate();
}

void TThreadProcess::ShowCancelled() {
  FHost.SetBusy(false);
  ClearProgress();
  if (!FHost.Interactive()) FHost.Terminate();
}

void TThreadProcess::ClearProgress() {
  FHost.SetProgress(0);
  FHost.SetCurrentFile({});
}

void TThreadProcess::SaveBytesToFile(const std::string& file_name, const TArrChar& data) {
  // The unique_ptr closes the file when a throw leaves early. On success the handle is released
  // and closed by hand, so a failed close can be reported.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_name.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + file_name + ": " + ErrnoText());
  // Empty data writes nothing and leaves an empty file.
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
    throw std::runtime_error("cannot write " + file_name + ": " + ErrnoText());
  }
  // Closing flushes: a full disk may only show here.
  if (std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + file_name + ": " + ErrnoText());
  }
}

void TThreadProcess::SaveTextToFile(const std::string& file_name, const std::string& text) {
  SaveStringToFile(file_name, text);
}

}  // namespace tarvolin
