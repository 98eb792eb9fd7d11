#pragma once
// The ITSF header at the start of a help file: where the directory and the
// uncompressed section lie.

#include <cstdint>
#include <span>

namespace tarvolin {

struct ItsfHeader {
  std::uint32_t version = 0;           // 2 or 3
  std::uint64_t directory_offset = 0;  // header section 1: the ITSP header and its chunks
  std::uint64_t directory_length = 0;
  // Where the uncompressed section's data begins; 0 (version 3 only) when
  // its offsets count from the file's start.
  std::uint64_t content_offset = 0;
  std::uint64_t declared_file_size = 0;  // from header section 0 (0 when that section is unusable)
};

// Parses and checks the header: every region it names lies inside the file
// of file_size bytes and after the header (but a content offset of 0, which
// puts the uncompressed section at the file's start). head: the file's first bytes (at
// least the header's; header section 0 is read when it lies inside them).
// Throws StorageError (kInvalidHeader for a file that is no help file,
// kFileCorrupt for a damaged header).
ItsfHeader ParseItsfHeader(std::span<const std::uint8_t> head, std::uint64_t file_size);

}  // namespace tarvolin
