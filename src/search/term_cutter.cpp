/*
 * Decodes UTF-8 one character at a time for the cutter and the search script, and clears a
 * TermCutter's pending word, CJK run and cached block between texts.
 */
#include "search/term_cutter.h"

namespace tarvolin {

// Decodes one UTF-8 character at text[i]; advances i. Malformed bytes give
// U+FFFD and advance by one.
char32_t NextUtf8Char(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  // The extra == 0 term keeps a lone ASCII byte at the text's end valid; a longer sequence cut
  // short by the end is malformed.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? b : 0xFFFD;
  }
  // The lead byte keeps its low 6 - extra bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = U+00E9.
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (t & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

void TermCutter::Reset() {
  word_.clear();
  cjk_before_ = 0;
  cjk_pair_made_ = false;
  // Null makes CutBlocks classify a fresh block, even when the next text lies at the same address.
  block_text_ = nullptr;
}

}  // namespace tarvolin
