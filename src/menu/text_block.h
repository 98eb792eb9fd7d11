#pragma once
// TextBlock: up to 64 bytes of UTF-8 text sorted all at once for the search
// index's word cutter, as bit masks (bit k for byte k): which bytes are ASCII
// letters, digits or '_', which lie beyond ASCII, which are '<' or '&'; and
// the bytes again with ASCII capitals lowered.
//
// Pure data and functions; safe from any thread.

#include <cstddef>
#include <cstdint>

namespace tarvolin {

struct TextBlock {
  static constexpr std::size_t kSize = 64;
  std::uint64_t word = 0;    // an ASCII letter, digit or '_'
  std::uint64_t beyond = 0;  // 0x80 or above
  std::uint64_t markup = 0;  // '<' or '&'
  // The bytes, ASCII capitals lowered, then zeros: eight bytes can be read
  // from any of the first kSize places.
  alignas(16) char lowered[kSize + 8] = {};
};

// Sorts the size <= TextBlock::kSize bytes at text into *block. Places
// beyond size read as zero bytes (no word, beyond or markup bits).
void SortTextBlock(const char* text, std::size_t size, TextBlock* block);

// The same, a byte at a time: the definition that SortTextBlock's faster
// ways must agree with.
void SortTextBlockByBytes(const char* text, std::size_t size, TextBlock* block);

}  // namespace tarvolin
