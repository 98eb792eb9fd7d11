/*
 * Classifies up to 64 bytes of text into the masks and lowered copy of a TextBlock in four ways
 * that must agree: byte by byte, and, on x86-64 builds with GCC or Clang, with SSE2, AVX2 or
 * AVX-512 instructions. Every version makes the places past size read as zero bytes, which set no
 * mask bit. The byte version clears them, SSE2 and AVX2 read a padded copy, and AVX-512 uses a
 * masked load. ClassifyTextBlock calls the fastest version the processor reports, chosen on the
 * first call. ClassifyTextBlockWith calls a named version.
 */
#include "search/text_block.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVOLIN_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace tarvolin {
namespace {

void ClassifyByBytes(const char* text, std::size_t size, TextBlock* block) {
  // Every mask and all of lowered, including its eight trailing bytes, are cleared first, so
  // places at or past size read as zero.
  block->word = block->beyond = block->markup = block->tag_end = 0;
  std::memset(block->lowered, 0, sizeof block->lowered);
  // size may exceed kSize; only the first 64 bytes are classified.
  for (std::size_t k = 0; k < size && k < TextBlock::kSize; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') block->word |= bit;
    if (c >= 0x80) block->beyond |= bit;
    if (c == '<' || c == '&') block->markup |= bit;
    if (c == '>') block->tag_end |= bit;
    block->lowered[k] = static_cast<char>(upper ? c + ('a' - 'A') : c);
  }
}

#if defined(TARVOLIN_X86_VECTORS)

// A short block is classified from a copy padded with zeros; answers the
// bytes to classify.
const char* Padded(const char* text, std::size_t size, char (&room)[TextBlock::kSize]) {
  if (size >= TextBlock::kSize) return text;
  // The zeroed room keeps the 16- and 32-byte loads inside memory this function owns, and it makes
  // the tail read as zero bytes.
  std::memset(room, 0, sizeof room);
  std::memcpy(room, text, size);
  return room;
}

// SSE2 and AVX2 compare signed bytes only: a range of unsigned bytes from lo
// to lo + count - 1 is found with both sides moved down by 0x80.
constexpr char MovedLow(unsigned char lo) { return static_cast<char>(0x80 - lo); }
constexpr char MovedEnd(unsigned char count) { return static_cast<char>(0x80 + count); }

void ClassifyBySse2(const char* text, std::size_t size, TextBlock* block) {
  alignas(16) char room[TextBlock::kSize];
  text = Padded(text, size, room);
  const auto in_range = [](__m128i x, unsigned char lo, unsigned char count) {
    // Digits, for example, have lo 0x30 and count 10: '0' becomes 0x80 (-128) and '9' becomes 0x89
    // (-119), while the bound 0x8A is -118, so only they compare less. ':' lands on -118 and 0x2F
    // on 0x7F (127), both outside the range.
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(MovedLow(lo))),
                          _mm_set1_epi8(MovedEnd(count)));
  };
  const auto mask = [](__m128i x) {
    // movemask packs each byte's top bit into 16 bits. Shifted by 16 * k, these fill the 64-bit
    // mask in byte order.
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x)));
  };
  const __m128i case_bit = _mm_set1_epi8(0x20);
  std::uint64_t word = 0;
  std::uint64_t beyond = 0;
  std::uint64_t markup = 0;
  std::uint64_t tag_end = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * k));
    // A letter of either case is one of 'a'..'z' with the case bit set.
    const __m128i letter = in_range(_mm_or_si128(x, case_bit), 'a', 26);
    const __m128i digit = in_range(x, '0', 10);
    const __m128i underscore = _mm_cmpeq_epi8(x, _mm_set1_epi8('_'));
    const __m128i upper = in_range(x, 'A', 26);
    const __m128i lt_or_amp =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8('&')));
    // The aligned store works because lowered is 16-byte aligned and each offset is a multiple of
    // 16. Only bytes found to be upper get the case bit; every other byte, including those at 0x80
    // and above, is stored unchanged.
    _mm_store_si128(reinterpret_cast<__m128i*>(block->lowered + 16 * k),
                    _mm_or_si128(x, _mm_and_si128(upper, case_bit)));
    const int shift = 16 * k;
    word |= mask(_mm_or_si128(letter, _mm_or_si128(digit, underscore))) << shift;
    // A byte's top bit is set exactly when the byte is 0x80 or above, so the raw movemask is the
    // beyond mask.
    beyond |= mask(x) << shift;
    markup |= mask(lt_or_amp) << shift;
    tag_end |= mask(_mm_cmpeq_epi8(x, _mm_set1_epi8('>'))) << shift;
  }
  // The stores cover only the first 64 bytes; the eight after them are zeroed here.
  std::memset(block->lowered + TextBlock::kSize, 0, 8);
  block->word = word;
  block->beyond = beyond;
  block->markup = markup;
  block->tag_end = tag_end;
}

// The AVX2 implementation is the SSE2 one on 32 bytes at a time. It is written out
// again rather than shared through a template: a function built for AVX2 may
// only inline vector helpers that are built for AVX2 as well.
__attribute__((target("avx2"))) __m256i InRange256(__m256i x, unsigned char lo,
                                                   unsigned char count) {
  // AVX2 has only a greater-than compare of signed bytes, so the bound comes first. The shift by
  // 0x80 is the same one that MovedLow and MovedEnd give for SSE2.
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(MovedEnd(count)),
                           _mm256_add_epi8(x, _mm256_set1_epi8(MovedLow(lo))));
}

__attribute__((target("avx2"))) std::uint64_t Mask256(__m256i x) {
  // The cast to 32 unsigned bits keeps a set bit 31 (byte 31 at 0x80 or above) from spreading into
  // bits 32 to 63 when widened.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
}

__attribute__((target("avx2"))) void ClassifyByAvx2(const char* text, std::size_t size,
                                                    TextBlock* block) {
  alignas(32) char room[TextBlock::kSize];
  text = Padded(text, size, room);
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  std::uint64_t word = 0;
  std::uint64_t beyond = 0;
  std::uint64_t markup = 0;
  std::uint64_t tag_end = 0;
  for (int k = 0; k < 2; ++k) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32 * k));
    const __m256i letter = InRange256(_mm256_or_si256(x, case_bit), 'a', 26);
    const __m256i digit = InRange256(x, '0', 10);
    const __m256i underscore = _mm256_cmpeq_epi8(x, _mm256_set1_epi8('_'));
    const __m256i upper = InRange256(x, 'A', 26);
    const __m256i lt_or_amp = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('<')),
                                              _mm256_cmpeq_epi8(x, _mm256_set1_epi8('&')));
    // lowered is aligned to 16 only, so the 32-byte store is the unaligned kind.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block->lowered + 32 * k),
                        _mm256_or_si256(x, _mm256_and_si256(upper, case_bit)));
    const int shift = 32 * k;
    word |= Mask256(_mm256_or_si256(letter, _mm256_or_si256(digit, underscore))) << shift;
    beyond |= Mask256(x) << shift;
    markup |= Mask256(lt_or_amp) << shift;
    tag_end |= Mask256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('>'))) << shift;
  }
  std::memset(block->lowered + TextBlock::kSize, 0, 8);
  block->word = word;
  block->beyond = beyond;
  block->markup = markup;
  block->tag_end = tag_end;
}

// The bytes of v from lo to lo + count - 1.
__attribute__((target("avx512f,avx512bw"))) __mmask64 Below512(__m512i v, char lo, char count) {
  // AVX-512 compares unsigned bytes directly. After lo is subtracted, bytes below lo wrap to high
  // values, so only lo to lo + count - 1 fall below count.
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(lo)), _mm512_set1_epi8(count));
}

__attribute__((target("avx512f,avx512bw"))) void ClassifyByAvx512(const char* text,
                                                                  std::size_t size,
                                                                  TextBlock* block) {
  // Only the text's bytes are loaded; the places after them read as zeros.
  const __mmask64 present = size >= TextBlock::kSize ? ~__mmask64{0} : (__mmask64{1} << size) - 1;
  // The mask above avoids a shift by 64, which is undefined. Size 0 gives an empty mask, so
  // nothing is read and the vector is all zeros.
  const __m512i x = _mm512_maskz_loadu_epi8(present, text);
  const __mmask64 letter = Below512(_mm512_or_si512(x, _mm512_set1_epi8(0x20)), 'a', 26);
  const __mmask64 upper = Below512(x, 'A', 26);
  const __mmask64 digit = Below512(x, '0', 10);
  const __mmask64 underscore = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('_'));
  // Adding 'a' - 'A' only under the upper mask lowers capitals and leaves every other byte as
  // loaded.
  _mm512_storeu_si512(block->lowered,
                      _mm512_mask_add_epi8(x, upper, x, _mm512_set1_epi8('a' - 'A')));
  std::memset(block->lowered + TextBlock::kSize, 0, 8);
  block->word = letter | digit | underscore;
  // movepi8_mask takes each byte's top bit, the same beyond test that movemask gives in the other
  // versions.
  block->beyond = _mm512_movepi8_mask(x);
  block->markup = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('<')) |
                  _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('&'));
  block->tag_end = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('>'));
}

#endif

using ClassifyFunction = void (*)(const char*, std::size_t, TextBlock*);

ClassifyFunction FunctionOf(TextBlockImplementation implementation) {
  switch (implementation) {
#if defined(TARVOLIN_X86_VECTORS)
    case TextBlockImplementation::kSse2:
      return ClassifyBySse2;
    case TextBlockImplementation::kAvx2:
      return ClassifyByAvx2;
    case TextBlockImplementation::kAvx512:
      return ClassifyByAvx512;
#endif
    // kBytes, and every implementation not built into this binary, falls back to the byte version.
    default:
      return ClassifyByBytes;
  }
}

ClassifyFunction FastestImplementation() {
  // The widest is tried first, so the first one the processor has is taken as the fastest.
  for (const TextBlockImplementation implementation :
       {TextBlockImplementation::kAvx512, TextBlockImplementation::kAvx2,
        TextBlockImplementation::kSse2})
    if (HasTextBlockImplementation(implementation)) return FunctionOf(implementation);
  return ClassifyByBytes;
}

}  // namespace

bool HasTextBlockImplementation(TextBlockImplementation implementation) {
  switch (implementation) {
    case TextBlockImplementation::kBytes:
      return true;
#if defined(TARVOLIN_X86_VECTORS)
    case TextBlockImplementation::kSse2:
      return true;  // every x86-64 processor
    case TextBlockImplementation::kAvx2:
      return __builtin_cpu_supports("avx2");
    case TextBlockImplementation::kAvx512:
      return __builtin_cpu_supports("avx512bw");
#endif
    default:
      return false;
  }
}

void ClassifyTextBlockWith(TextBlockImplementation implementation, const char* text,
                           std::size_t size, TextBlock* block) {
  // implementation must be one that HasTextBlockImplementation accepts. Otherwise a vector version
  // would run instructions this processor lacks.
  FunctionOf(implementation)(text, size, block);
}

void ClassifyTextBlock(const char* text, std::size_t size, TextBlock* block) {
  // Chosen once: the processor does not change.
  static const ClassifyFunction sort = FastestImplementation();
  // sort is set by the first call. The language initializes a function-local static once, even
  // when several threads make that first call together.
  sort(text, size, block);
}

}  // namespace tarvolin
