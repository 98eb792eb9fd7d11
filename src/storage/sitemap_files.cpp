#include "storage/sitemap_files.h"

#include <algorithm>

#include "common/byte_reader.h"
#include "container/directory.h"

namespace tarvolin {
namespace {

// Where a window entry keeps the "#STRINGS" offsets of its names.
constexpr std::size_t kWindowNameAt = 0x08;
constexpr std::size_t kWindowContentsAt = 0x60;
constexpr std::size_t kWindowIndexAt = 0x64;
constexpr std::size_t kWindowEntryMinimum = 0x68;
constexpr std::size_t kWindowTopicAt = 0x68;

// The zero-ended string at `offset` of "#STRINGS"; offset 0 means none, and
// one past the end gives none too.
std::string StringAt(std::span<const std::uint8_t> strings, std::uint32_t offset) {
  if (offset == 0 || offset >= strings.size()) return std::string();
  std::string text;
  for (std::size_t i = offset; i < strings.size() && strings[i] != 0; ++i)
    text += static_cast<char>(strings[i]);
  return text;
}

// A name as the viewer writes it, reduced to a path inside the help file:
// what follows "::" of a "file.chm::/x.hhc" form, without a leading slash.
std::string_view InnerName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  const std::size_t joint = name.rfind("::");
  if (joint != std::string_view::npos) name.remove_prefix(joint + 2);
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  return name;
}

// The stored path that a name means, letter case aside, backslashes as slashes.
const std::string* Find(const std::vector<std::string>& candidates, std::string_view name) {
  std::string wanted(InnerName(name));
  if (wanted.empty()) return nullptr;
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  for (const std::string& path : candidates) {
    std::string_view stored = path;
    if (!stored.empty() && stored.front() == '/') stored.remove_prefix(1);
    if (EqualsFolded(stored, wanted)) return &path;
  }
  return nullptr;
}

bool AtTop(const std::string& path) { return path.find('/', 1) == std::string::npos; }

}  // namespace

WindowFiles DefaultWindowFiles(std::span<const std::uint8_t> windows,
                               std::span<const std::uint8_t> strings,
                               std::string_view default_window) {
  try {
    ByteReader in(windows);
    const std::uint32_t count = in.U32();
    const std::uint32_t entry_size = in.U32();
    if (entry_size < kWindowEntryMinimum) return {};
    std::span<const std::uint8_t> chosen;
    // Every entry is taken from the data, so a count larger than they hold
    // ends at their end.
    for (std::uint32_t i = 0; i < count && in.remaining() >= entry_size; ++i) {
      const std::span<const std::uint8_t> entry = in.Bytes(entry_size);
      ByteReader name(entry);
      name.Seek(kWindowNameAt);
      if (chosen.empty()) chosen = entry;
      if (!default_window.empty() && EqualsFolded(StringAt(strings, name.U32()), default_window)) {
        chosen = entry;
        break;
      }
    }
    if (chosen.empty()) return {};
    ByteReader entry(chosen);
    entry.Seek(kWindowContentsAt);
    WindowFiles files;
    files.contents = StringAt(strings, entry.U32());
    entry.Seek(kWindowIndexAt);
    files.index = StringAt(strings, entry.U32());
    if (chosen.size() >= kWindowTopicAt + 4) {
      entry.Seek(kWindowTopicAt);
      files.topic = StringAt(strings, entry.U32());
    }
    return files;
  } catch (const ByteReaderError&) {
    return {};  // too short for a header: no window
  }
}

SitemapFile PickSitemapFile(std::string_view system_name, std::string_view window_name,
                            const std::vector<std::string>& candidates, bool last_met_rule) {
  if (const std::string* path = Find(candidates, system_name)) return {*path, SitemapRule::kSystem};
  if (const std::string* path = Find(candidates, window_name)) return {*path, SitemapRule::kWindow};
  const std::string* lone = nullptr;
  std::size_t at_top = 0;
  for (const std::string& path : candidates) {
    if (!AtTop(path)) continue;
    lone = &path;
    ++at_top;
  }
  if (at_top == 1) return {*lone, SitemapRule::kLoneAtTop};
  if (last_met_rule && !candidates.empty()) return {candidates.back(), SitemapRule::kLastMet};
  return {};
}

}  // namespace tarvolin
