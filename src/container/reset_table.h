#pragma once
// The ResetTable of the compressed section: its decompressed and compressed
// lengths and where in the compressed stream each 32 KiB frame begins.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvolin {

struct ResetTable {
  std::uint64_t uncompressed_length = 0;
  std::uint64_t compressed_length = 0;
  // One offset per frame (frame k's bits begin at frame_offsets[k]); only
  // the frames the uncompressed length needs are kept.
  std::vector<std::uint64_t> frame_offsets;
  // The one entry that broke the order where its neighbours kept it, taken
  // as damaged: its offset is set between theirs, and is no more than a
  // guess (the frame before it shows where it really lies).
  std::optional<std::size_t> damaged_entry;
};

// Parses the table and checks it against the length of the compressed
// stream (content_length). Throws StorageError naming the faulty value, or
// the entry that breaks the order where one damaged entry cannot explain it.
ResetTable ParseResetTable(std::span<const std::uint8_t> bytes, std::uint64_t content_length);

}  // namespace tarvolin
