#include "storage/system_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/blank_text.h"
#include "common/byte_reader.h"

namespace tarvolin {
namespace {

constexpr std::uint16_t kCodeContentsFile = 0;
constexpr std::uint16_t kCodeIndexFile = 1;
constexpr std::uint16_t kCodeDefaultTopic = 2;
constexpr std::uint16_t kCodeTitle = 3;
constexpr std::uint16_t kCodeLocale = 4;
constexpr std::uint16_t kCodeDefaultWindow = 5;

// Up to n bytes as a little-endian number; the bytes that are missing at the
// end of the data count as zero, as a read into a zeroed number would leave
// them.
std::uint32_t ReadAvailableLe(ByteReader& in, std::size_t n) {
  const auto bytes = in.Bytes(std::min(n, in.remaining()));
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

// The strings of the records normally end in a zero byte that the length
// counts. It is no part of the text, so it is left out of the value.
std::string RecordText(const ByteArray& data) {
  std::size_t end = data.size();
  while (end > 0 && data[end - 1] == 0) --end;
  return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

SystemData::SystemData() = default;
SystemData::~SystemData() = default;

void SystemData::Clear() {
  version_ = 0;
  contents_file_.clear();
  index_file_.clear();
  default_topic_.clear();
  title_.clear();
  default_window_.clear();
  locale_id_ = 0;
  locale_offset_ = -1;
  stream_.clear();
}

void SystemData::LoadFromFile(const std::string& file_name) {
  Clear();
  std::error_code ec;
  const std::filesystem::path path(file_name);
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(file_name + ": cannot open: " + std::strerror(errno));
  stream_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(file_name + ": cannot read: " + std::strerror(errno));
  Parse();
}

void SystemData::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  Clear();
  stream_ = data;
  Parse();
}

void SystemData::Parse() {
  ByteReader in(stream_);
  version_ = static_cast<std::int32_t>(ReadAvailableLe(in, 4));
  bool locale_seen = false;
  // Every record moves the position by at least its four header bytes, and
  // a record's data is at most 65535 bytes, so the loop ends and allocates
  // little whatever the data hold.
  while (in.remaining() >= 4) {
    const std::uint16_t code = in.U16();
    const std::uint16_t length = in.U16();
    if (code == kCodeLocale) {
      // The offset of the record's data, taken before the data are read.
      locale_offset_ = static_cast<std::int32_t>(in.position() & 0xFFFFFFFFu);
      locale_seen = true;
    }
    // A record cut short by the end of the data yields the bytes that are
    // there; nothing follows it.
    const auto bytes = in.Bytes(std::min<std::size_t>(length, in.remaining()));
    const ByteArray data(bytes.begin(), bytes.end());
    switch (code) {
      case kCodeContentsFile:
        contents_file_ = RecordText(data);
        break;
      case kCodeIndexFile:
        index_file_ = RecordText(data);
        break;
      case kCodeDefaultTopic:
        default_topic_ = std::string(TrimBlanks(BytesToString(data)));
        break;
      case kCodeTitle:
        title_ = RecordText(data);
        break;
      case kCodeDefaultWindow:
        default_window_ = RecordText(data);
        break;
      case kCodeLocale: {
        ByteReader locale(data);
        locale_id_ = static_cast<std::int32_t>(ReadAvailableLe(locale, 4));
        break;
      }
      default:
        break;  // other records are passed over by their length
    }
  }
  // Fewer than four bytes left cannot hold a record header: they are ignored.
  if (!locale_seen) locale_offset_ = -1;
}

}  // namespace tarvolin
