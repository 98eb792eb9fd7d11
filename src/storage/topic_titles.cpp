#include "storage/topic_titles.h"

#include "common/ascii_case.h"
#include "common/byte_reader.h"

namespace tarvolin {
namespace {

constexpr std::size_t kTopicRecord = 16;
constexpr std::size_t kUrlRecord = 12;
constexpr std::uint32_t kNoTitle = 0xFFFFFFFFu;
// A #URLSTR record: the URL's and the frame name's #STRINGS offsets, then
// the page's path.
constexpr std::size_t kUrlPathAt = 8;

// The zero-ended text at `offset`; empty when it lies outside the bytes.
std::string TextAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::string text;
  for (std::size_t i = offset; i < bytes.size() && bytes[i] != 0; ++i)
    text += static_cast<char>(bytes[i]);
  return text;
}

// A path as the table keys it: no leading slash or fragment, ASCII letters
// in lower case, backslashes as slashes.
std::string Fold(std::string_view path) {
  path = path.substr(0, path.find('#'));
  while (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
  std::string key(path);
  for (char& c : key) {
    c = c == '\\' ? '/' : LowerAscii(c);
  }
  return key;
}

}  // namespace

TopicTitles::TopicTitles(std::span<const std::uint8_t> topics,
                         std::span<const std::uint8_t> url_table,
                         std::span<const std::uint8_t> url_strings,
                         std::span<const std::uint8_t> strings) {
  for (std::size_t at = 0; at + kTopicRecord <= topics.size(); at += kTopicRecord) {
    ByteReader record(topics.subspan(at, kTopicRecord));
    record.Skip(4);
    const std::uint32_t title = record.U32();
    const std::uint32_t url_entry = record.U32();
    if (title == kNoTitle || title >= strings.size()) continue;
    if (url_entry > url_table.size() || url_table.size() - url_entry < kUrlRecord) continue;
    ByteReader url(url_table.subspan(url_entry, kUrlRecord));
    url.Skip(8);
    const std::uint32_t path_record = url.U32();
    if (path_record > url_strings.size() || url_strings.size() - path_record < kUrlPathAt) continue;
    const std::string path = TextAt(url_strings, path_record + kUrlPathAt);
    std::string text = TextAt(strings, title);
    if (path.empty() || text.empty()) continue;
    titles_.emplace(Fold(path), std::move(text));  // the first record of a page wins
  }
}

std::string TopicTitles::Find(std::string_view path) const {
  const auto found = titles_.find(Fold(path));
  return found == titles_.end() ? std::string() : found->second;
}

}  // namespace tarvolin
