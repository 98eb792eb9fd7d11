#pragma once
// DecodeJob: one decoding job. On a worker thread of its own it has the
// contents menu built (when asked), then reads every internal file of the
// help file and writes it below the base folder, keeping the internal
// folders.
//
// Ownership and lifetime: the job shares the reader with the front end that
// opened the help file; the reader stays alive until the job has been
// destroyed. The host is borrowed and must outlive the job. The job owns its
// menu tree and its threads.
//
// Threads: construct and destroy the job on the host's main thread. The
// worker reaches the host only through JobHost::Synchronize and
// JobHost::PublishProgress, so progress, messages and the whole menu step
// run on the main thread (the worker waits for all but the progress a host
// chooses to show at its own pace). The destructor asks the worker to stop after the current entry
// and waits for it: the host must keep running handed-over functions meanwhile, or make Synchronize
// fail, or the two threads wait for each other. The results (Outcome, Written, Failures,
// ErrorReason) may be read on the main thread inside a hand-over or after WaitFor.
// The worker reads each entry and writes its file; on a second processor
// the compressed section decodes ahead of it on a helper thread of its own.
//
// Order: the entries are read and written in the order of their bytes in
// the help file (JobOrder), so that each part of it is decoded once; the
// host is shown the files, and the failures are listed, in list order.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/entry_observer.h"
#include "app/job_folders.h"
#include "app/job_host.h"
#include "app/job_messages.h"
#include "app/list_order_report.h"
#include "container/entry_reader.h"
#include "menu/menu_tree.h"
#include "storage/chm_reader.h"

namespace tarvolin {

enum class JobOutcome {
  kRunning,    // not ended yet
  kCompleted,  // every entry handled (some may have failed: see Failures)
  kReadError,  // the extraction stopped on an error outside a single entry
  kMenuError,  // the menu could not be built; nothing was extracted
  kCancelled,  // stopped on request between two entries, or by a host that took no more work
};

class DecodeJob {
 public:
  // Sets the host's busy flag and starts the job at once. output_dir is the
  // output folder as the user gave it; empty means the current folder.
  // Throws std::system_error when no thread can be started (busy is then
  // cleared again).
  DecodeJob(std::shared_ptr<ChmReader> reader, std::string output_dir, bool create_menu,
            JobHost& host);
  // Stops the job after the current entry, waits for it, clears busy.
  ~DecodeJob();
  DecodeJob(const DecodeJob&) = delete;
  DecodeJob& operator=(const DecodeJob&) = delete;

  // Waits until the worker thread has ended (the host must be running
  // hand-overs elsewhere, or have ended them).
  void WaitFor();

  JobOutcome Outcome() const { return outcome_; }
  // Files actually written by the extraction.
  std::size_t Written() const { return written_; }
  // Entries not written, in list order, each with its reason.
  const std::vector<FailedEntry>& Failures() const { return failures_; }
  // What stopped a job that ended in ReadError or MenuError.
  const std::string& ErrorReason() const { return error_reason_; }
  // The same with what the system said, for messages that group causes.
  const FailedEntry& ErrorCause() const { return error_cause_; }
  // The exit status of a command-line run that ended this way: 0 all
  // written, 1 entries failed or the job failed, 130 cancelled.
  int ExitStatus() const;

 private:
  // Worker thread.
  void Execute();
  bool StopRequested() const;
  bool ExtractAll(JobFolders& folders);
  // Writes one entry; answers why it was not written, if it was not.
  // buffer: where bytes stored uncompressed are read.
  std::optional<FailedEntry> ExtractEntry(JobFolders& folders, std::size_t index,
                                          const std::string& entry,
                                          std::vector<std::uint8_t>& buffer);
  // The entry's next bytes, up to a piece's worth: a view into the decoded
  // interval, or bytes read into buffer. A failed read throws
  // std::runtime_error with the read's text.
  static std::span<const std::uint8_t> ReadPiece(EntryReader& stream,
                                                 std::vector<std::uint8_t>& buffer);
  // Shows the host the entries that the report lets go of, in list order,
  // and keeps their failures.
  void TellDone(ListOrderReport& report);
  void ReportFailure(void (DecodeJob::*step)());

  // Main thread, through the hand-over.
  void FinishJob();
  void ShowReadError();
  void ShowMenuError();
  void ShowCancelled();
  // The box of a job that failed: text over the reason (error_cause_).
  JobMessage ErrorMessage(const std::string& text, const std::string& whole) const;
  void ClearProgress();
  // The menu step (build_menu.cpp).
  void BuildMenu();
  void SaveResource(JobFolders& folders, int number, std::string_view name);

  std::string output_dir_;
  std::shared_ptr<ChmReader> reader_;
  std::int32_t total_ = 0;
  std::vector<std::size_t> order_;  // the entries in the order they are read and written
  std::size_t refused_ = 0;         // order_'s first entries, never read (JobOrder)
  MenuTree tree_;
  // Set by the menu step: sees every entry's bytes as they are extracted.
  std::unique_ptr<EntryObserver> observer_;
  bool create_menu_;

  JobHost& host_;
  std::size_t written_ = 0;
  std::vector<FailedEntry> failures_;
  std::string error_reason_;
  FailedEntry error_cause_;
  JobOutcome outcome_ = JobOutcome::kRunning;
  std::atomic<bool> stop_requested_{false};
  std::thread thread_;  // last: started when everything else is ready
};

}  // namespace tarvolin
