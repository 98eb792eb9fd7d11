#pragma once
// Undoes the LZX "E8" preprocessing of x86 code: the compressor replaced
// the relative target of every CALL instruction (byte 0xE8 and a 32-bit
// operand) with an absolute one; this turns them back.
//
// Thread safe (no state).

#include <cstdint>
#include <span>

namespace tarvolin::lzx {

// Translates one decoded frame in place. frame_position: the offset of the
// frame's first byte in the decompressed stream; translation_size: the
// value from the stream's E8 header. Frames starting at or beyond 2^30 and
// frames of 10 bytes or fewer are left alone.
void UndoE8Translation(std::span<std::uint8_t> frame, std::uint64_t frame_position,
                       std::uint32_t translation_size);

}  // namespace tarvolin::lzx
