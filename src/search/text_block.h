#pragma once
// TextBlock: up to 64 bytes of UTF-8 text classified all at once for the search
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

// Classifies the size <= TextBlock::kSize bytes at text into *block, with
// the fastest implementation that this processor has. Places beyond size read as zero bytes (no
// word, beyond or markup bits).
void ClassifyTextBlock(const char* text, std::size_t size, TextBlock* block);

// The implementations of classifying: byte by byte (the definition that the
// others must agree with), and with the vector instructions of x86-64
// processors.
enum class TextBlockImplementation { kBytes, kSse2, kAvx2, kAvx512 };
// True when this build and this processor have the implementation.
bool HasTextBlockImplementation(TextBlockImplementation implementation);
// ClassifyTextBlock with the given implementation, which must be one that
// HasTextBlockImplementation.
void ClassifyTextBlockWith(TextBlockImplementation implementation, const char* text,
                           std::size_t size, TextBlock* block);

}  // namespace tarvolin
