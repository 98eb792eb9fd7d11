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
  // Where that entry was one of a pair that broke the order, and the other
  // one of the pair could as well be the damaged one: that entry, and the
  // damaged entry's offset as read (TakeOtherEntryAsDamaged reads the pair
  // the other way).
  std::optional<std::size_t> other_candidate;
  std::uint64_t damaged_as_read = 0;
};

// Reads the pair the other way: the damaged entry gets back its offset as
// read, the other candidate is taken as damaged and set between its
// neighbours. Requires other_candidate.
void TakeOtherEntryAsDamaged(ResetTable& table);

// Parses the table and checks it against the length of the compressed
// stream (content_length). Throws StorageError naming the faulty value, or
// the entry that breaks the order where one damaged entry cannot explain it.
ResetTable ParseResetTable(std::span<const std::uint8_t> bytes, std::uint64_t content_length);

}  // namespace tarvolin
