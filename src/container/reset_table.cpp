#include "container/reset_table.h"

#include <string>

#include "common/byte_reader.h"
#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin {
namespace {

constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;
constexpr std::uint32_t kMinHeader = 0x28;

}  // namespace

ResetTable ParseResetTable(std::span<const std::uint8_t> bytes, std::uint64_t content_length) {
  ResetTable t;
  try {
    ByteReader r(bytes);
    r.Skip(4);  // version
    const std::uint32_t count = r.U32();
    const std::uint32_t entry_size = r.U32();
    const std::uint32_t header = r.U32();
    t.uncompressed_length = r.U64();
    t.compressed_length = r.U64();
    const std::uint64_t frame_size = r.U64();
    if (entry_size != 8)
      ThrowCorrupt("reset table: entry size " + std::to_string(entry_size) + " is not 8");
    if (frame_size != kFrame)
      ThrowCorrupt("reset table: frame size " + std::to_string(frame_size) + " is not 32768");
    if (header < kMinHeader || !RangeFits(header, std::uint64_t{count} * 8, bytes.size()))
      ThrowCorrupt("reset table: " + std::to_string(count) + " entries run past the table");
    if (t.compressed_length > content_length)
      ThrowCorrupt("reset table: compressed length " + std::to_string(t.compressed_length) +
                   " exceeds the compressed stream (" + std::to_string(content_length) + ")");
    // The table has one entry per frame (some writers add a final one equal
    // to the compressed length); fewer entries than frames cannot be read.
    // This also bounds the uncompressed length by the table's own size.
    // Rounded up without adding first: a length near 2^64 must not wrap
    // round to a small frame count.
    const std::uint64_t frames =
        t.uncompressed_length / kFrame + (t.uncompressed_length % kFrame != 0);
    if (frames > count)
      ThrowCorrupt("reset table: " + std::to_string(count) + " entries for " +
                   std::to_string(frames) + " frames");
    r.Seek(header);
    t.frame_offsets.reserve(static_cast<std::size_t>(frames));
    for (std::uint64_t k = 0; k < frames; ++k) {
      const std::uint64_t offset = r.U64();
      const bool ordered = k == 0 ? offset == 0 : offset > t.frame_offsets.back();
      if (!ordered || offset >= t.compressed_length)
        ThrowCorrupt("reset table: entry " + std::to_string(k) + " (" + std::to_string(offset) +
                     ") out of order");
      t.frame_offsets.push_back(offset);
    }
  } catch (const ByteReaderError&) {
    ThrowCorrupt("reset table: shorter than its fields");
  }
  return t;
}

}  // namespace tarvolin
