#include "storage/help_file_reader.h"

#include <cstdint>
#include <vector>

#include "container/chm_archive.h"
#include "container/read_order.h"
#include "platform/codepage.h"
#include "platform/page_prefault.h"
#include "storage/its_storage.h"
#include "storage/storage_access.h"
#include "storage/system_data.h"

namespace tarvolin {
HelpFileReader::HelpFileReader(const std::string& file_name)
    : system_(std::make_unique<SystemData>()),
      path_(HelpFileDiskPath(file_name)),
      file_name_(file_name) {}

HelpFileReader::~HelpFileReader() = default;

void HelpFileReader::Load(const Visit& visit, ReadPlan plan) {
  archive_ = OpenArchive(path_);
  if (plan == ReadPlan::kEverythingInOrder && archive_->compressed() != nullptr &&
      archive_->compressed()->decodes_ahead()) {
    // Every stream of the tree, in the order of its bytes: the intervals
    // decoded ahead while the walk below runs are those that reading all of
    // them will take first, not the section's first ones (which may hold
    // nothing listed). A reader that announces its own reads later takes
    // them from the cache. Without a core to decode ahead on, the plan
    // would change nothing.
    std::vector<std::uint32_t> streams;
    for (std::uint32_t i = 0; i < archive_->node_count(); ++i) {
      const ChmArchive::Node& node = archive_->node(i);
      if (!node.storage && node.entry >= 0) streams.push_back(i);
    }
    const std::vector<std::size_t> order = PlanContentOrder(*archive_, streams);
    ReservePrefaulted(planned_nodes_, order.size());
    for (const std::size_t i : order) planned_nodes_.push_back(streams[i]);
  }
  // Sized once instead of grown: growing copies the list, and on a help file
  // of many files the copies weigh in the program's peak memory.
  ReservePrefaulted(files_, archive_->stream_count());
  WalkArchive(*archive_, '\\', visit);
  // The system data are parsed where they were read, in memory; no copy of
  // them goes to disk.
  system_->LoadFromBytes(ReadStream("#SYSTEM"));
}

void HelpFileReader::Adopt(const HelpFileReader& walked) {
  archive_ = walked.archive_;
  system_->LoadFromBytes(ReadStream("#SYSTEM"));
}

unsigned HelpFileReader::CodePage() const {
  if (system_->LocaleOffset() < 0) return codepage::SystemCodePage();
  return codepage::CodePageForLocale(static_cast<std::uint32_t>(system_->LocaleId()));
}

std::string HelpFileReader::ToSystemText(const std::string& text) const {
  return codepage::Convert(text, CodePage(), codepage::SystemCodePage());
}

std::string HelpFileReader::GetTitle() const {
  const std::string& title = system_->Title();
  return ToSystemText(title.substr(0, title.find('\0')));
}

const ByteArray& HelpFileReader::ReadStream(const std::string& internal_path) {
  ReadInternalFile(path_, file_name_, internal_path, buffer_);
  return buffer_;
}

}  // namespace tarvolin
