#include "app/decode_job.h"

#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/hand_over_queue.h"
#include "app/job_order.h"
#include "app/job_paths.h"
#include "container/chm_archive.h"
#include "container/entry_reader.h"
#include "container/read_order.h"

namespace tarvolin {

namespace {

// The most bytes of one entry read and written at a time: most entries fit
// whole, and a large one goes through in pieces.
constexpr std::size_t kPieceBytes = 128 * 1024;

std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The failure being handled, as the record of `name` that was not written:
// its whole text, and what the system said, so that messages can group the
// failures by cause. making_folder: it came while the entry's folders were
// made, so the folder named in it is the cause.
FailedEntry DescribeFailure(std::string name, bool making_folder) {
  FailedEntry failure;
  failure.name = std::move(name);
  failure.reason = DescribeCurrentException();
  try {
    throw;
  } catch (const OutputError& e) {
    failure.error = e.error();
    if (making_folder) failure.folder = e.path();
  } catch (const std::system_error& e) {
    if (e.code().category() == std::generic_category() ||
        e.code().category() == std::system_category())
      failure.error = e.code().value();
  } catch (...) {
  }
  return failure;
}

}  // namespace

DecodeJob::DecodeJob(std::shared_ptr<ChmReader> reader, std::string output_dir, bool create_menu,
                     JobHost& host)
    : output_dir_(std::move(output_dir)),
      reader_(std::move(reader)),
      create_menu_(create_menu),
      host_(host) {
  host_.SetBusy(true);
  try {
    thread_ = std::thread([this] { Execute(); });
  } catch (...) {
    host_.SetBusy(false);
    throw;
  }
}

DecodeJob::~DecodeJob() {
  stop_requested_ = true;
  WaitFor();
  host_.SetBusy(false);
}

void DecodeJob::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

int DecodeJob::ExitStatus() const {
  switch (outcome_) {
    case JobOutcome::kCompleted:
      return failures_.empty() ? 0 : 1;
    case JobOutcome::kCancelled:
      return 130;
    default:
      return 1;
  }
}

bool DecodeJob::StopRequested() const { return stop_requested_ || host_.CancelRequested(); }

void DecodeJob::Execute() {
  // A host that takes no more hand-overs (its window is closing) is a
  // request to stop: the job ends as cancelled, or as it was when only its
  // last step could not be shown, never as a failure of its own.
  bool menu_built = true;
  JobFolders folders(BaseFolder(output_dir_, reader_->FileName()));
  if (create_menu_) {
    bool making_folder = true;
    try {
      // The base folder first, so that one that cannot be made (a read-only
      // or full disk) is the reason given, not the first file's write.
      folders.FolderOf({});
      making_folder = false;
      host_.Synchronize([this] { BuildMenu(); });
    } catch (const HandOverClosed&) {
      outcome_ = JobOutcome::kCancelled;
      menu_built = false;
    } catch (...) {
      error_cause_ = DescribeFailure({}, making_folder);
      error_reason_ = error_cause_.reason;
      outcome_ = JobOutcome::kMenuError;
      menu_built = false;
      ReportFailure(&DecodeJob::ShowMenuError);
    }
  }
  if (menu_built) {
    try {
      if (ExtractAll(folders)) {
        outcome_ = JobOutcome::kCompleted;
        host_.Synchronize([this] { FinishJob(); });
      } else {
        outcome_ = JobOutcome::kCancelled;
        host_.Synchronize([this] { ShowCancelled(); });
      }
    } catch (const HandOverClosed&) {
      if (outcome_ == JobOutcome::kRunning) outcome_ = JobOutcome::kCancelled;
    } catch (...) {
      error_cause_ = DescribeFailure({}, false);
      error_reason_ = error_cause_.reason;
      outcome_ = JobOutcome::kReadError;
      ReportFailure(&DecodeJob::ShowReadError);
    }
  }
  host_.JobEnded();
}

void DecodeJob::ReportFailure(void (DecodeJob::*step)()) {
  try {
    host_.Synchronize([this, step] { (this->*step)(); });
  } catch (...) {
    // The host can no longer show anything; the outcome still tells.
  }
}

bool DecodeJob::ExtractAll(JobFolders& folders) {
  const std::vector<std::string>& files = reader_->Files();
  total_ = static_cast<std::int32_t>(files.size());
  // A damaged directory chunk takes the files it lists with it; their names
  // are unknown, so the chunk itself is named, as one failure.
  for (const Directory::LostChunk& lost : reader_->Archive()->lost_chunks())
    failures_.push_back({lost.reason, Directory::LostChunk::kConsequence, 0, {}});
  // The entries are read and written in the order of their bytes in the
  // help file, told to the compressed section first: on a second processor
  // it decodes ahead what will be read, so that each interval is decoded
  // once and decoding overlaps the writes. A read that would wait for the
  // helper decodes the next interval itself meanwhile, so the two threads
  // share the decoding whichever of them is ahead.
  std::vector<std::size_t> content_order = reader_->AnnouncedOrder();
  if (content_order.empty()) content_order = ContentOrder(*reader_->Archive(), reader_->Nodes());
  order_ = JobOrder(content_order, files, refused_);
  const AnnouncedReads plan(reader_->Archive(), reader_->Nodes(),
                            std::span<const std::size_t>(order_).subspan(refused_));
  // Where entries stored uncompressed are read; compressed ones are written
  // straight from their decoded intervals.
  std::vector<std::uint8_t> buffer;
  ListOrderReport report(files.size());
  for (const std::size_t index : order_) {
    // Checked only between entries: a file is always written whole. The
    // entries written but not yet shown still have their failures named.
    if (StopRequested()) {
      for (FailedEntry& failure : report.TakeFailuresLeft())
        failures_.push_back(std::move(failure));
      return false;
    }
    if (report.ShowsNow(index))
      host_.PublishProgress(static_cast<std::int32_t>(index), files[index]);
    if (observer_) observer_->BeginEntry(index);
    report.Done(index, ExtractEntry(folders, index, files[index], buffer));
    TellDone(report);
  }
  if (observer_) {
    try {
      observer_->Finish();
    } catch (const std::exception&) {
      failures_.push_back(DescribeFailure(observer_->Product(), false));
    }
  }
  return true;
}

void DecodeJob::TellDone(ListOrderReport& report) {
  std::size_t index = 0;
  bool shown = false;
  std::optional<FailedEntry> failure;
  while (report.Next(index, shown, failure)) {
    if (!shown) host_.PublishProgress(static_cast<std::int32_t>(index), reader_->Files()[index]);
    if (failure) failures_.push_back(std::move(*failure));
  }
}

std::optional<FailedEntry> DecodeJob::ExtractEntry(JobFolders& folders, std::size_t index,
                                                   const std::string& entry,
                                                   std::vector<std::uint8_t>& buffer) {
  const std::vector<std::string> names = SplitInternalPath(entry);
  std::string refusal = RefuseInternalPath(names);
  if (!refusal.empty()) return FailedEntry{entry, std::move(refusal), 0, {}};  // never read either
  // The entry is read through the node the reader's walk found, in the
  // parsed copy it walked. Its first piece is read before anything is made.
  std::optional<EntryReader> stream;
  std::span<const std::uint8_t> piece;
  std::optional<std::string> read_failure;
  try {
    stream.emplace(reader_->Archive(), reader_->Nodes()[index]);
    piece = ReadPiece(*stream, buffer);
  } catch (...) {
    read_failure = DescribeCurrentException();
  }
  bool making_folder = true;
  try {
    // The folders are made whether the entry could be read or not, as a
    // failed write leaves them too.
    const OutputFolder& folder = folders.FolderOf(names);
    making_folder = false;
    if (read_failure) throw std::runtime_error(*read_failure);
    // The file is made once the first piece has been read, so an entry that
    // cannot be read at all leaves no file; one that fails later is removed
    // (or the file it was to replace kept) by OutputFile.
    OutputFile file(folder, names.back(), folders.ShownPath(names), stream->size());
    file.Write(piece);
    if (observer_) observer_->Piece(piece);
    while (stream->position() < stream->size()) {
      piece = ReadPiece(*stream, buffer);
      file.Write(piece);
      if (observer_) observer_->Piece(piece);
    }
    file.Commit();
    if (observer_) observer_->EndEntry();
    ++written_;
    return std::nullopt;
  } catch (...) {
    return DescribeFailure(entry, making_folder);
  }
}

std::span<const std::uint8_t> DecodeJob::ReadPiece(EntryReader& stream,
                                                   std::vector<std::uint8_t>& buffer) {
  try {
    return stream.ReadView(kPieceBytes, buffer);
  } catch (...) {
    // A failed read reaches the list as its text alone, not as a failure of
    // the system that the causes would be grouped by.
    throw std::runtime_error(DescribeCurrentException());
  }
}

void DecodeJob::FinishJob() {
  host_.SetBusy(false);
  if (host_.Interactive()) {
    JobMessage message;
    message.caption = DoneCaption();
    message.text = CompletionSummary(written_, failures_.size());
    message.whole = CompletionMessage(written_, failures_);
    if (!failures_.empty()) {
      message.informative = FailureCauses(failures_) + "\n\n" + FailedNames(failures_);
      message.details = FailureList(failures_);
    }
    // A menu whose files failed may lead to missing pages or lack its
    // script: it is not opened as if it were whole, and the box says where
    // it is.
    const std::string frameset = FramesetPage(output_dir_, reader_->FileName());
    const bool open_menu = create_menu_ && failures_.empty();
    if (create_menu_ && !open_menu) message.informative += "\n\n" + MenuNotOpenedText(frameset);
    host_.ShowJobMessage(message);
    if (open_menu) host_.OpenDocument(frameset);
  } else {
    host_.Terminate();
  }
  ClearProgress();
}

void DecodeJob::ShowReadError() {
  host_.ShowJobMessage(ErrorMessage(ReadErrorText(), ReadErrorText()));
  host_.SetBusy(false);
  ClearProgress();
  // A command-line run ends here too, as after the menu's failure: nobody
  // may be there to close a window that stays open.
  if (!host_.Interactive()) host_.Terminate();
}

void DecodeJob::ShowMenuError() {
  host_.SetCursor(CursorKind::kDefault);
  host_.ShowJobMessage(ErrorMessage(MenuErrorText({}), MenuErrorText(error_reason_)));
  host_.SetBusy(false);
  ClearProgress();
  if (!host_.Interactive()) host_.Terminate();
}

JobMessage DecodeJob::ErrorMessage(const std::string& text, const std::string& whole) const {
  JobMessage message;
  message.kind = MessageKind::kError;
  message.caption = ErrorCaption();
  message.text = text;
  message.whole = whole;
  message.informative = SystemText("原因：") + CauseText(error_cause_);
  message.details = error_cause_.reason;
  return message;
}

void DecodeJob::ShowCancelled() {
  host_.SetBusy(false);
  ClearProgress();
  if (!host_.Interactive()) host_.Terminate();
}

void DecodeJob::ClearProgress() {
  host_.SetProgress(0);
  host_.SetCurrentFile({});
}

}  // namespace tarvolin
