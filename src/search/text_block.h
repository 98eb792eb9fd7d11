#pragma once
// TextBlock: up to 64 bytes of UTF-8 text sorted all at once for the search
// index's word cutter, as bit masks (bit k for byte k): which bytes are ASCII
// letters, digits or '_', which lie beyond ASCII, which are '<' or '&', which
// are '>'; and the bytes again with ASCII capitals lowered.
//
// Pure data and functions; safe from any thread.

#include <cstddef>
#include <cstdint>

namespace tarvolin {

struct TextBlock {
  static constexpr std::size_t kSize = 64;
  std::uint64_t word = 0;     // an ASCII letter, digit or '_'
  std::uint64_t beyond = 0;   // 0x80 or above
  std::uint64_t markup = 0;   // '<' or '&'
  std::uint64_t tag_end = 0;  // '>'
  // The bytes, ASCII capitals lowered, then zeros: eight bytes can be read
  // from any of the first kSize places.
  alignas(16) char lowered[kSize + 8] = {};
};

// Sorts the size <= TextBlock::kSize bytes at text into *block, the fastest
// way that this processor has. Places beyond size read as zero bytes (no
// word, beyond or markup bits).
void SortTextBlock(const char* text, std::size_t size, TextBlock* block);

// The ways of sorting: byte by byte (the definition that the others must
// agree with), and with the vector instructions of x86-64 processors.
enum class TextBlockWay { kBytes, kSse2, kAvx2, kAvx512 };
// True when this build and this processor have the way.
bool HasTextBlockWay(TextBlockWay way);
// SortTextBlock by the given way, which must be one that HasTextBlockWay.
void SortTextBlockBy(TextBlockWay way, const char* text, std::size_t size, TextBlock* block);

}  // namespace tarvolin
