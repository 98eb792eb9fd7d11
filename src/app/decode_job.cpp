#include "app/decode_job.h"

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
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

DecodeJob::DecodeJob(std::shared_ptr<ChmReader> reader, std::string output_dir,
                               bool create_menu, JobHost& host)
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
    case JobOutcome::Completed:
      return failures_.empty() ? 0 : 1;
    case JobOutcome::Cancelled:
      return 130;
    default:
      return 1;
  }
}

bool DecodeJob::StopRequested() const {
  return stop_requested_ || host_.CancelRequested();
}

void DecodeJob::Execute() {
  bool menu_built = true;
  if (create_menu_) {
    try {
      host_.Synchronize([this] { BuildMenu(); });
    } catch (...) {
      error_reason_ = DescribeCurrentException();
      outcome_ = JobOutcome::MenuError;
      menu_built = false;
    }
  }
  if (!menu_built) {
    ReportFailure(&DecodeJob::ShowMenuError);
  } else {
    const std::string base_folder = BaseFolder(output_dir_, reader_->FileName());
    try {
      if (ExtractAll(base_folder)) {
        outcome_ = JobOutcome::Completed;
        host_.Synchronize([this] { FinishJob(); });
      } else {
        outcome_ = JobOutcome::Cancelled;
        host_.Synchronize([this] { ShowCancelled(); });
      }
    } catch (...) {
      error_reason_ = DescribeCurrentException();
      outcome_ = JobOutcome::ReadError;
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

bool DecodeJob::ExtractAll(const std::string& base_folder) {
  saved_ = 0;
  total_ = static_cast<std::int32_t>(reader_->Files().size());
  for (std::int32_t i = 0; i < total_; ++i) {
    // Checked only between entries: a file is always written whole.
    if (StopRequested()) return false;
    index_ = i;
    host_.Synchronize([this] { UpdateProgress(); });
    ExtractEntry(base_folder, reader_->Files()[static_cast<std::size_t>(i)]);
    ++saved_;
  }
  return true;
}

void DecodeJob::ExtractEntry(const std::string& base_folder, const std::string& entry) {
  const MappedPath mapped = MapInternalPath(base_folder, entry);
  if (mapped.Refused()) {
    failures_.push_back({entry, mapped.refusal});
    return;
  }
  // Checked before any folder is made, so that no folder appears outside
  // either; the names themselves can no longer climb.
  std::string outside = CheckStaysInside(fs::path(base_folder), mapped.target);
  if (!outside.empty()) {
    failures_.push_back({entry, std::move(outside)});
    return;
  }
  std::error_code ignored;  // a folder that fails shows as the failed write below
  fs::create_directories(mapped.target.parent_path(), ignored);
  try {
    WriteEntry(entry, mapped.target.string());
    ++written_;
  } catch (...) {
    failures_.push_back({entry, DescribeCurrentException()});
  }
}

void DecodeJob::WriteEntry(const std::string& entry, const std::string& target) {
  // The entry is read under its name exactly as listed.
  SaveBytesToFile(target, reader_->ReadStream(entry));
}

void DecodeJob::UpdateProgress() {
  host_.SetProgress(index_);
  host_.SetCurrentFile(reader_->Files()[static_cast<std::size_t>(index_)]);
}

void DecodeJob::FinishJob() {
  host_.SetBusy(false);
  if (host_.Interactive()) {
    host_.ShowMessage(MessageKind::Information, DoneCaption(),
                      CompletionMessage(written_, failures_));
    if (create_menu_) host_.OpenDocument(FramesetPage(output_dir_, reader_->FileName()));
  } else {
    host_.Terminate();
  }
  ClearProgress();
}

void DecodeJob::ShowReadError() {
  host_.ShowMessage(MessageKind::Error, ErrorCaption(), ReadErrorText());
  host_.SetBusy(false);
  ClearProgress();
}

void DecodeJob::ShowMenuError() {
  host_.SetCursor(CursorKind::Default);
  host_.ShowMessage(MessageKind::Error, ErrorCaption(), MenuErrorText(error_reason_));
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

void DecodeJob::SaveBytesToFile(const std::string& file_name, const ByteArray& data) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_name.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + file_name + ": " + ErrnoText());
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
    throw std::runtime_error("cannot write " + file_name + ": " + ErrnoText());
  }
  // Closing flushes: a full disk may only show here.
  if (std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + file_name + ": " + ErrnoText());
  }
}

void DecodeJob::SaveTextToFile(const std::string& file_name, const std::string& text) {
  SaveStringToFile(file_name, text);
}

}  // namespace tarvolin
