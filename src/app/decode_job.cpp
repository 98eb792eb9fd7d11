#include "app/decode_job.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/job_paths.h"
#include "container/entry_reader.h"

namespace tarvolin {

namespace {

// The most bytes of an entry read before they are written: most entries
// fit whole, and a large one never needs more memory than this.
constexpr std::uint32_t kPieceBytes = 256 * 1024;

std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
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
  bool menu_built = true;
  if (create_menu_) {
    try {
      host_.Synchronize([this] { BuildMenu(); });
    } catch (...) {
      error_reason_ = DescribeCurrentException();
      outcome_ = JobOutcome::kMenuError;
      menu_built = false;
    }
  }
  if (!menu_built) {
    ReportFailure(&DecodeJob::ShowMenuError);
  } else {
    JobFolders folders(BaseFolder(output_dir_, reader_->FileName()));
    try {
      if (ExtractAll(folders)) {
        outcome_ = JobOutcome::kCompleted;
        host_.Synchronize([this] { FinishJob(); });
      } else {
        outcome_ = JobOutcome::kCancelled;
        host_.Synchronize([this] { ShowCancelled(); });
      }
    } catch (...) {
      error_reason_ = DescribeCurrentException();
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
  piece_.resize(kPieceBytes);
  total_ = static_cast<std::int32_t>(reader_->Files().size());
  for (std::int32_t i = 0; i < total_; ++i) {
    // Checked only between entries: a file is always written whole.
    if (StopRequested()) return false;
    const std::string& entry = reader_->Files()[static_cast<std::size_t>(i)];
    host_.PublishProgress(i, entry);
    ExtractEntry(folders, entry, reader_->Nodes()[static_cast<std::size_t>(i)]);
  }
  return true;
}

void DecodeJob::ExtractEntry(JobFolders& folders, const std::string& entry, std::uint32_t node) {
  const std::vector<std::string> names = SplitInternalPath(entry);
  std::string refusal = RefuseInternalPath(names);
  if (!refusal.empty()) {
    failures_.push_back({entry, std::move(refusal)});
    return;
  }
  try {
    // The folders are made before the entry is read: an entry that cannot
    // be read still leaves its folders, as a failed write does.
    const OutputFolder& folder = folders.FolderOf(names);
    WriteEntry(node, folder, names.back(), folders.ShownPath(names));
    ++written_;
  } catch (...) {
    failures_.push_back({entry, DescribeCurrentException()});
  }
}

void DecodeJob::WriteEntry(std::uint32_t node, const OutputFolder& folder, const std::string& name,
                           const std::string& shown) {
  // The entry is read through the node the reader's walk found, in the
  // parsed copy it walked. The file is made once the first piece has been
  // read, so an entry that cannot be read at all leaves no file; one that
  // fails later is removed with OutputFile.
  EntryReader stream(reader_->Archive(), node);
  std::span<const std::uint8_t> piece = ReadPiece(stream);
  OutputFile file(folder, name, shown);
  file.Write(piece);
  while (piece.size() == kPieceBytes) {
    piece = ReadPiece(stream);
    file.Write(piece);
  }
  file.Commit();
}

std::span<const std::uint8_t> DecodeJob::ReadPiece(EntryReader& entry) {
  return std::span<const std::uint8_t>(piece_).first(entry.Read(piece_));
}

void DecodeJob::FinishJob() {
  host_.SetBusy(false);
  if (host_.Interactive()) {
    host_.ShowMessage(MessageKind::kInformation, DoneCaption(),
                      CompletionMessage(written_, failures_));
    if (create_menu_) host_.OpenDocument(FramesetPage(output_dir_, reader_->FileName()));
  } else {
    host_.Terminate();
  }
  ClearProgress();
}

void DecodeJob::ShowReadError() {
  host_.ShowMessage(MessageKind::kError, ErrorCaption(), ReadErrorText());
  host_.SetBusy(false);
  ClearProgress();
}

void DecodeJob::ShowMenuError() {
  host_.SetCursor(CursorKind::kDefault);
  host_.ShowMessage(MessageKind::kError, ErrorCaption(), MenuErrorText(error_reason_));
  host_.SetBusy(false);
  ClearProgress();
  if (!host_.Interactive()) host_.Terminate();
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
