#include "search/term_fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

// The tables, made from the page script's rule.
#include "search/term_fold_table.inc"

namespace tarvolin {
namespace {

// The kind from the ranges alone: that of the last range that starts at or
// before c.
constexpr CharKind KindFromRanges(char32_t c) {
  const std::uint32_t* starts = term_fold_table::kKindStarts;
  const std::uint32_t* end = starts + std::size(term_fold_table::kKindStarts);
  const std::uint32_t* after =
      std::upper_bound(starts, end, static_cast<std::uint32_t>(c) << 2 | 3);
  return after == starts ? CharKind::kOther : static_cast<CharKind>(after[-1] & 3);
}

// c's entry in kFolds, or 0 when c folds to itself (no entry is 0: it
// names a character above U+0000 or a span of at least one).
constexpr std::uint64_t FindFold(char32_t c) {
  const std::uint64_t* folds = term_fold_table::kFolds;
  const std::size_t size = std::size(term_fold_table::kFolds);
  const std::size_t at = static_cast<std::size_t>(
      std::lower_bound(folds, folds + size, static_cast<std::uint64_t>(c) << 32) - folds);
  return at < size && (folds[at] >> 32) == c ? folds[at] : 0;
}

constexpr std::span<const FoldedChar> FoldSpan(std::uint64_t fold) {
  return {term_fold_table::kFoldPool + (fold >> 8 & 0xFFFFFF),
          static_cast<std::size_t>(fold & 0xFF)};
}

// Below U+0800 (the characters of two bytes in UTF-8: Latin, Greek,
// Cyrillic, Hebrew, Arabic and more), each character's fold when it is one
// character, found at once; kNotOne where it is none or several.
constexpr FoldedChar kNotOne = 0xFFFFFFFF;
constexpr char32_t kDirectEnd = 0x800;
constexpr std::array<FoldedChar, kDirectEnd> kDirect = [] {
  std::array<FoldedChar, kDirectEnd> direct{};
  for (char32_t c = 0; c < kDirectEnd; ++c) {
    const std::uint64_t fold = FindFold(c);
    if (fold == 0) {
      direct[c] = c | static_cast<FoldedChar>(KindFromRanges(c)) << 24;
    } else {
      direct[c] = FoldSpan(fold).size() == 1 ? FoldSpan(fold)[0] : kNotOne;
    }
  }
  return direct;
}();

}  // namespace

CharKind KindOfChar(char32_t c) {
  if (c < 0x10000) {
    const unsigned block = term_fold_table::kBlocks[c >> 8];
    if (block < 3) return static_cast<CharKind>(block);
  }
  return KindFromRanges(c);
}

std::span<const FoldedChar> FoldChar(char32_t c, FoldedChar* own) {
  if (c < kDirectEnd && kDirect[c] != kNotOne) {
    *own = kDirect[c];
    return {own, 1};
  }
  if (c >= 0x10000 || term_fold_table::kBlocks[c >> 8] == 3) {
    if (const std::uint64_t fold = FindFold(c)) return FoldSpan(fold);
  }
  *own = static_cast<FoldedChar>(c) | static_cast<FoldedChar>(KindOfChar(c)) << 24;
  return {own, 1};
}

}  // namespace tarvolin
