#include "search/term_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

// The tables, made from the page script's rule.
#include "search/term_fold_table.inc"

namespace tarvolin {

CharKind KindOfChar(char32_t c) {
  if (c < 0x10000) {
    const unsigned block = term_fold_table::kBlocks[c >> 8];
    if (block < 3) return static_cast<CharKind>(block);
  }
  // The last range that starts at or before c.
  const std::uint32_t* starts = term_fold_table::kKindStarts;
  const std::uint32_t* end = starts + std::size(term_fold_table::kKindStarts);
  const std::uint32_t* after =
      std::upper_bound(starts, end, static_cast<std::uint32_t>(c) << 2 | 3);
  return after == starts ? CharKind::kOther : static_cast<CharKind>(after[-1] & 3);
}

std::span<const FoldedChar> FoldChar(char32_t c, FoldedChar* own) {
  const bool may_fold = c >= 0x10000 || term_fold_table::kBlocks[c >> 8] == 3;
  if (may_fold) {
    const std::uint64_t* folds = term_fold_table::kFolds;
    const std::uint64_t* end = folds + std::size(term_fold_table::kFolds);
    const std::uint64_t key = static_cast<std::uint64_t>(c) << 32;
    const std::uint64_t* at = std::lower_bound(folds, end, key);
    if (at != end && (*at >> 32) == c) {
      return {term_fold_table::kFoldPool + (*at >> 8 & 0xFFFFFF),
              static_cast<std::size_t>(*at & 0xFF)};
    }
  }
  *own = static_cast<FoldedChar>(c) | static_cast<FoldedChar>(KindOfChar(c)) << 24;
  return {own, 1};
}

}  // namespace tarvolin
