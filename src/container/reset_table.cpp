#include "container/reset_table.h"

#include <algorithm>
#include <string>

#include "common/byte_reader.h"
#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin {
namespace {

constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;
constexpr std::uint32_t kMinHeader = 0x28;

// The room that entry `at` would have between its neighbours: the distance
// from the entry before it to the one after it (the compressed length after
// the last one), 0 when no offset fits between them.
std::uint64_t Room(const ResetTable& t, std::size_t at) {
  const auto& offsets = t.frame_offsets;
  const std::uint64_t next = at + 1 < offsets.size() ? offsets[at + 1] : t.compressed_length;
  return next > offsets[at - 1] + 1 ? next - offsets[at - 1] : 0;
}

std::string OutOfOrder(const ResetTable& t, std::size_t k) {
  return "reset table: entry " + std::to_string(k) + " (" + std::to_string(t.frame_offsets[k]) +
         ") out of order";
}

// One entry out of order where its neighbours keep the order is one damaged
// entry (a changed byte moves it past a neighbour): it is set halfway between
// them, and the section finds where its frame really begins (where the frame
// before it ended, as the frames after it confirm). Where the order first
// breaks, either entry of the pair may be the damaged one: the one whose
// neighbours lie further apart is taken. A right entry taken for the damaged
// one has a neighbour closer to it than a frame; the damaged one has two
// frames between its neighbours. A second break cannot be explained by one
// damaged entry: the table is refused.
void TakeOneEntryAsDamaged(ResetTable& t) {
  auto& offsets = t.frame_offsets;
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    const bool ordered =
        k == 0 ? offsets[0] == 0 : offsets[k] > offsets[k - 1] && offsets[k] < t.compressed_length;
    if (ordered) continue;
    if (t.damaged_entry) ThrowCorrupt(OutOfOrder(t, k));
    if (k == 0) {
      t.damaged_entry = 0;  // the first frame begins at the stream's start
      offsets[0] = 0;
      continue;
    }
    // Entry k - 1 explains the break only when entry k lies inside the stream.
    const std::uint64_t room_k = Room(t, k);
    const std::uint64_t room_before =
        k >= 2 && offsets[k] < t.compressed_length ? Room(t, k - 1) : 0;
    const std::size_t damaged = room_before > room_k ? k - 1 : k;
    const std::uint64_t room = std::max(room_k, room_before);
    if (room == 0) ThrowCorrupt(OutOfOrder(t, k));
    if (std::min(room_k, room_before) != 0) t.other_candidate = damaged == k ? k - 1 : k;
    t.damaged_entry = damaged;
    t.damaged_as_read = offsets[damaged];
    offsets[damaged] = offsets[damaged - 1] + room / 2;
  }
}

}  // namespace

void TakeOtherEntryAsDamaged(ResetTable& table) {
  auto& offsets = table.frame_offsets;
  const std::size_t other = *table.other_candidate;
  const std::size_t damaged = *table.damaged_entry;
  offsets[damaged] = table.damaged_as_read;
  table.damaged_as_read = offsets[other];
  offsets[other] = offsets[other - 1] + Room(table, other) / 2;
  table.damaged_entry = other;
  table.other_candidate = damaged;
}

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
    for (std::uint64_t k = 0; k < frames; ++k) t.frame_offsets.push_back(r.U64());
    TakeOneEntryAsDamaged(t);
  } catch (const ByteReaderError&) {
    ThrowCorrupt("reset table: shorter than its fields");
  }
  return t;
}

}  // namespace tarvolin
