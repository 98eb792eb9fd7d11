/*
 * Finds each 0xE8 byte in a decoded frame and turns the 32-bit little-endian operand after it from
 * an absolute target back into a relative one, when it lies in the translated range.
 */
#include "container/lzx/e8_translation.h"

namespace tarvolin::lzx {

void UndoE8Translation(std::span<std::uint8_t> frame, std::uint64_t frame_position,
                       std::uint32_t translation_size) {
  if (frame_position >= 0x40000000u || frame.size() <= 10) return;
  // The last 10 bytes are never examined, so an operand never reaches past
  // the frame.
  const std::size_t last = frame.size() - 10;
  const std::int64_t size = translation_size;
  for (std::size_t i = 0; i < last;) {
    if (frame[i] != 0xE8) {
      ++i;
      continue;
    }
    const std::int64_t pos = static_cast<std::int64_t>(frame_position + i);
    const std::int32_t value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(frame[i + 1]) | static_cast<std::uint32_t>(frame[i + 2]) << 8 |
        static_cast<std::uint32_t>(frame[i + 3]) << 16 |
        static_cast<std::uint32_t>(frame[i + 4]) << 24);
    // Operands in [-pos, size) were translated. Example: pos 100, size 1000, value 300 gives 200,
    // and value -50 gives 950. Other operands stay unchanged.
    if (value >= -pos && value < size) {
      const std::int64_t relative = value >= 0 ? value - pos : value + size;
      const auto out = static_cast<std::uint32_t>(relative);
      frame[i + 1] = static_cast<std::uint8_t>(out);
      frame[i + 2] = static_cast<std::uint8_t>(out >> 8);
      frame[i + 3] = static_cast<std::uint8_t>(out >> 16);
      frame[i + 4] = static_cast<std::uint8_t>(out >> 24);
    }
    // The operand is skipped even when left unchanged, so its bytes are never taken as another
    // 0xE8.
    i += 5;
  }
}

}  // namespace tarvolin::lzx
