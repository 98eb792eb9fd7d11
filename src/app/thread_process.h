#pragma once
// TThreadProcess: one decoding job. On a worker thread of its own it has the
// contents menu built (when asked), then reads every internal file of the
// help file and writes it below the base folder, keeping the internal
// folders.
//
// Ownership and lifetime: the job shares the reader with the front end that
// opened the help file; the reader stays alive until the job has been
// destroyed. The host is borrowed and must outlive the job. The job owns its
// menu tree and its thread.
//
// Threads: construct and destroy the job on the host's main thread. The
// worker reaches the host only through TJobHost::Synchronize, so progress,
// messages and the whole menu step run on the main thread while the worker
// waits. The destructor asks the worker to stop after the current entry and
// waits for it: the host must keep running handed-over functions meanwhile,
// or make Synchronize fail, or the two threads wait for each other. The
// results (Outcome, Written, Failures, ErrorReason) may be read on the main
// thread inside a hand-over or after WaitFor.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/job_host.h"
#include "app/job_messages.h"
#include "menu/menu_tree.h"
#include "storage/uCHM.h"

namespace tarvolin {

enum class TJobOutcome {
  Running,    // not ended yet
  Completed,  // every entry handled (some may have failed: see Failures)
  ReadError,  // the extraction stopped on an error outside a single entry
  MenuError,  // the menu could not be built; nothing was extracted
  Cancelled,  // stopped on request between two entries
};

class TThreadProcess {
 public:
  // Sets the host's busy flag and starts the job at once. output_dir is the
  // output folder as the user gave it; empty means the current folder.
  // Throws std::system_error when no thread can be started (busy is then
  // cleared again).
  TThreadProcess(std::shared_ptr<TChmReader> reader, std::string output_dir, bool create_menu,
                 TJobHost& host);
  // Stops the job after the current entry, waits for it, clears busy.
  ~TThreadProcess();
  TThreadProcess(const TThreadProcess&) = delete;
  TThreadProcess& operator=(const TThreadProcess&) = delete;

  // Waits until the worker thread has ended (the host must be running
  // hand-overs elsewhere, or have ended them).
  void WaitFor();

  TJobOutcome Outcome() const { return FOutcome; }
  // Files actually written by the extraction.
  std::size_t Written() const { return FWritten; }
  // Entries not written, in list order, each with its reason.
  const std::vector<TFailedEntry>& Failures() const { return FFailures; }
  // What stopped a job that ended in ReadError or MenuError.
  const std::string& ErrorReason() const { return FErrorReason; }
  // The exit status of a command-line run that ended this way: 0 all
  // written, 1 entries failed or the job failed, 130 cancelled.
  int ExitStatus() const;

  // Creates or empties the file and writes the bytes; an empty array leaves
  // an empty file. Throws std::runtime_error naming the file and the reason.
  static void SaveBytesToFile(const std::string& file_name, const TArrChar& data);
  // Writes text by the rule of SaveStringToFile: a final CR LF of a text
  // longer than one character is left out. Throws like SaveBytesToFile.
  static void SaveTextToFile(const std::string& file_name, const std::string& text);

 private:
  // Worker thread.
  void Execute();
  bool StopRequested() const;
  bool ExtractAll(const std::string& base_folder);
  void ExtractEntry(const std::string& base_folder, const std::string& entry);
  void WriteEntry(const std::string& entry, const std::string& target);
  void ReportFailure(void (TThreadProcess::*step)());

  // Main thread, through the hand-over.
  void UpdateProgress();
  void FinishJob();
  void ShowReadError();
  void ShowMenuError();
  void ShowCancelled();
  void ClearProgress();
  // The menu step (build_menu.cpp).
  void BuildMenu();
  void SaveResource(int number, const std::string& file_name);

  std::int32_t FSaved = 0;  // entries handled, failed ones included
  std::string FOutputDir;
  std::shared_ptr<TChmReader> FReader;
  std::int32_t FIndex = 0;
  std::int32_t FTotal = 0;
  TMenuTree FTree;
  bool FCreateMenu;

  TJobHost& FHost;
  std::size_t FWritten = 0;
  std::vector<TFailedEntry> FFailures;
  std::string FErrorReason;
  TJobOutcome FOutcome = TJobOutcome::Running;
  std::atomic<bool> FStopRequested{false};
  std::thread FThread;  // last: started when everything else is ready
};

}  // namespace tarvolin
