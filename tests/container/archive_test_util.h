#pragma once
// Helpers of the container tests: parse a writer-built file in memory and
// read its streams back.

#include <map>
#include <memory>
#include <string>

#include "container/chm_archive.h"
#include "container/entry_reader.h"
#include "support/chm_writer.h"

namespace tarvolin::test {

inline std::shared_ptr<const ChmArchive> Parse(const std::string& file,
                                               std::shared_ptr<SpanCache> cache = nullptr) {
  return ChmArchive::FromBytes(std::vector<std::uint8_t>(file.begin(), file.end()), "t.chm",
                               std::move(cache));
}

// The whole content of one entry, read in pieces of `piece` bytes.
inline std::string ReadEntry(const std::shared_ptr<const ChmArchive>& archive,
                             const DirectoryEntry& entry, std::size_t piece = 64) {
  EntryReader reader(archive, entry);
  std::string out;
  std::string buffer(piece, '\0');
  while (true) {
    const std::size_t n =
        reader.Read({reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
    out.append(buffer.data(), n);
    if (n < piece) break;
  }
  return out;
}

// Every stream of the tree by its full name, read through the tree's nodes.
inline std::map<std::string, std::string> ReadTree(
    const std::shared_ptr<const ChmArchive>& archive) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < archive->node_count(); ++i) {
    const auto& node = archive->node(static_cast<std::uint32_t>(i));
    if (node.storage || node.entry < 0) continue;
    out[std::string(node.path)] =
        ReadEntry(archive, archive->entry(static_cast<std::size_t>(node.entry)));
  }
  return out;
}

}  // namespace tarvolin::test
