#include "menu/text_block.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvolin {

void SortTextBlockByBytes(const char* text, std::size_t size, TextBlock* block) {
  block->word = block->beyond = block->markup = 0;
  std::memset(block->lowered, 0, sizeof block->lowered);
  for (std::size_t k = 0; k < size && k < TextBlock::kSize; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') block->word |= bit;
    if (c >= 0x80) block->beyond |= bit;
    if (c == '<' || c == '&') block->markup |= bit;
    block->lowered[k] = static_cast<char>(upper ? c + ('a' - 'A') : c);
  }
}

#if defined(__SSE2__)

namespace {

// Bytes of x from lo to lo + count - 1, as unsigned bytes: SSE2 compares
// signed bytes only, so both sides are moved down by 0x80 first.
__m128i InRange(__m128i x, unsigned char lo, unsigned char count) {
  const __m128i moved = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + count)));
}

std::uint64_t Mask(__m128i x) { return static_cast<std::uint16_t>(_mm_movemask_epi8(x)); }

}  // namespace

void SortTextBlock(const char* text, std::size_t size, TextBlock* block) {
  // A short block is sorted from a copy padded with zeros.
  alignas(16) char padded[TextBlock::kSize];
  if (size < TextBlock::kSize) {
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, text, size);
    text = padded;
  }
  const __m128i case_bit = _mm_set1_epi8(0x20);
  std::uint64_t word = 0;
  std::uint64_t beyond = 0;
  std::uint64_t markup = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * k));
    // A letter of either case is one of 'a'..'z' with the case bit set.
    const __m128i letter = InRange(_mm_or_si128(x, case_bit), 'a', 26);
    const __m128i digit = InRange(x, '0', 10);
    const __m128i underscore = _mm_cmpeq_epi8(x, _mm_set1_epi8('_'));
    const __m128i upper = InRange(x, 'A', 26);
    const __m128i lt_or_amp =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8('&')));
    _mm_store_si128(reinterpret_cast<__m128i*>(block->lowered + 16 * k),
                    _mm_or_si128(x, _mm_and_si128(upper, case_bit)));
    const int shift = 16 * k;
    word |= Mask(_mm_or_si128(letter, _mm_or_si128(digit, underscore))) << shift;
    beyond |= Mask(x) << shift;
    markup |= Mask(lt_or_amp) << shift;
  }
  std::memset(block->lowered + TextBlock::kSize, 0, 8);
  block->word = word;
  block->beyond = beyond;
  block->markup = markup;
}

#else

void SortTextBlock(const char* text, std::size_t size, TextBlock* block) {
  SortTextBlockByBytes(text, size, block);
}

#endif

}  // namespace tarvolin
