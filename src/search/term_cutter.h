#pragma once
// TermCutter: cuts UTF-8 text into the search index's terms. Each character
// is folded and sorted as term_fold.h says (the rule that the menu page cuts
// queries with). Words are runs of letters, digits and marks; runs of
// Chinese, Japanese and Korean characters are cut into overlapping pairs of
// characters (a lone character stays single). Runs longer than
// kMaxTermBytes are no terms.
//
// Terms go to two callbacks: add(term), with a view that lasts until the
// next call, and add_short(key, size) for an ASCII term of at most 8 bytes,
// as its key: its bytes, zeros after, read as a little-endian word. The text
// may come in pieces: a word that reaches the end of a piece waits for the
// next one (or End) to show whether it goes on.
//
// Not thread safe: one text at a time, Reset before the next.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/ascii_case.h"
#include "platform/utf.h"
#include "search/page_text.h"
#include "search/term_fold.h"
#include "search/text_block.h"

namespace tarvolin {

// Decodes one UTF-8 character at text[i]; advances i. Bytes that start no
// sequence, or a sequence cut short, give U+FFFD and advance by one.
// It differs from codepage::DecodeUtf8 on purpose: the text of a page that
// declares UTF-8 reaches the cutter unchecked, and this reads an overlong
// form, an encoded surrogate or a value beyond U+10FFFF as the number its
// bytes spell (which is no word character, so it ends a word as U+FFFD
// would), where DecodeUtf8 refuses the sequence. Titles written into the
// search script pass through it too, so taking DecodeUtf8 here would change
// the script of such pages.
char32_t NextUtf8Char(std::string_view text, std::size_t& i);

class TermCutter {
 public:
  // Longer runs (encoded data, long numbers) are no words anyone types.
  static constexpr std::size_t kMaxTermBytes = 40;

  // add_short(key, size) takes an ASCII term of at most 8 bytes as its key
  // (its bytes, zeros after), read as a little-endian word.
  // Cuts from text[i] to its end, or with kUpToMarkup to the first '<' or
  // '&' (a word before it stays pending unless the markup surely ends it);
  // answers where it stopped.
  template <bool kUpToMarkup, typename Add, typename AddShort>
  std::size_t Cut(std::string_view text, std::size_t i, Add add, AddShort add_short,
                  bool title_pending = true);
  // A blank between pieces.
  template <typename Add>
  void Break(Add add);
  template <typename Add>
  void End(Add add);
  // Forgets what is pending and what was read, for another text.
  void Reset();

 private:
  // Cut dispatches each place of the text to one of these ways; each
  // answers where it stopped.
  //
  // The eight-byte way, on little-endian processors while nothing is
  // pending: most words are shorter than eight bytes and followed by a
  // blank or punctuation, so one read of eight bytes at text[i] finds the
  // word's end, and its key is those bytes lowered. False, with i as it was,
  // when the word does not end within them.
  template <bool kUpToMarkup, typename AddShort>
  bool CutEightBytes(std::string_view text, std::size_t& i, AddShort add_short);
  // A run of ASCII letters, digits and '_' at text[i], found eight bytes at
  // a time, then byte by byte: handed over whole, or kept pending when it
  // may go on (beyond ASCII, in the next piece, or past markup).
  template <bool kUpToMarkup, typename Add>
  std::size_t CutRun(std::string_view text, std::size_t i, Add add);
  // One character beyond ASCII at text[i], folded (term_fold.h): a CJK
  // character makes pairs with the one before, a letter, digit or mark goes
  // on the word, any other ends it.
  template <typename Add>
  std::size_t CutBeyondAscii(std::string_view text, std::size_t i, Add add);
  // The 64-byte block way for a page's markup while nothing is pending: the ASCII
  // words from text[i] on, found in classified blocks of 64 bytes, and plain
  // tags passed over where they end in the block. Answers where it
  // stopped: at markup (then *at_markup), at the text's end, or where Cut
  // must go on byte by byte (beyond ASCII, or a word that may go on), with
  // nothing pending still.
  template <typename Add, typename AddShort>
  std::size_t CutBlocks(std::string_view text, std::size_t i, bool title_pending, Add add,
                        AddShort add_short, bool* at_markup);
  // The place after the plain tag at text[at] when it ends in the block,
  // else 0.
  std::size_t PassPlainTag(std::string_view text, std::size_t at, bool title_pending) const;
  // Hands over the word of `size` bytes at block_.lowered[start].
  template <typename Add, typename AddShort>
  void AddLowered(std::size_t start, std::size_t size, Add add, AddShort add_short);
  // Takes one character beyond ASCII, folded: it goes on the word or the
  // CJK run, or ends them.
  template <typename Add>
  void AddFolded(FoldedChar folded, Add add);
  // Hands over the word being read, or a lone CJK character ending a run.
  template <typename Add>
  void EndWord(Add add);
  template <typename Add>
  void EndCjk(Add add);

  std::string word_;         // the word being read, lowered, when not handed over whole
  char32_t cjk_before_ = 0;  // the CJK character before, in a run of them
  bool cjk_pair_made_ = false;
  std::string pair_;
  // The block classified last: the bytes of the text at block_text_ (of
  // block_text_size_ bytes) from block_start_ on. Calls on one page's markup
  // find the text after a tag mostly in the block classified before it.
  TextBlock block_;
  const char* block_text_ = nullptr;
  std::size_t block_text_size_ = 0;
  std::size_t block_start_ = 0;
};

// The byte classes and character tests that TermCutter's templates use.
namespace term_cutting {

// What each byte is to the scanner of words: part of a word as it stands (a
// small ASCII letter, a digit or '_'); a capital (part of a word, lowered);
// a byte beyond ASCII (which may go on the word); other. kMarkup: '<' and
// '&', for text read out of a page's markup.
enum ByteKind : unsigned char { kOther, kWordPart, kCapital, kBeyond, kMarkup };

inline constexpr std::array<unsigned char, 256> kAsciiClass = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_') table[b] = kWordPart;
    if (b >= 'A' && b <= 'Z') table[b] = kCapital;
    if (b >= 0x80) table[b] = kBeyond;
  }
  return table;
}();

inline constexpr std::array<unsigned char, 256> kMarkupClass = [] {
  std::array<unsigned char, 256> table = kAsciiClass;
  table['<'] = kMarkup;
  table['&'] = kMarkup;
  return table;
}();

// The classes of Cut's text: with kUpToMarkup, '<' and '&' stop it.
template <bool kUpToMarkup>
constexpr const std::array<unsigned char, 256>& ClassesFor() {
  if constexpr (kUpToMarkup) {
    return kMarkupClass;
  } else {
    return kAsciiClass;
  }
}

// True when the markup at text[at] ('<' or '&') surely ends a word before it:
// a tag is a blank, but a comment ("<!--") joins the text on its two sides,
// and a character reference may be a letter.
inline bool MarkupEndsWord(std::string_view text, std::size_t at) {
  return text[at] == '<' && at + 1 < text.size() && text[at + 1] != '!';
}

// Eight bytes of text read as a little-endian word, classified as
// kAsciiClass classifies them, all at once: the high bit of each byte set where it is an ASCII
// letter, digit or '_' (word), and where it is a capital (capitals).
inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = kEachByte * 0x80;
struct EightKinds {
  std::uint64_t word;
  std::uint64_t capitals;
};
inline EightKinds KindsOfEight(std::uint64_t bytes) {
  const std::uint64_t low = bytes & ~kHighBits;  // each byte's low 7 bits
  // Per byte, x + (128 - c) stays below 256 and has its high bit set
  // exactly when x >= c. Letters are found in both cases at once, from the
  // low bits with the case bit (0x20) set.
  const std::uint64_t folded = low | (kEachByte * 0x20);
  const std::uint64_t letters =
      (folded + kEachByte * (128 - 'a')) & ~(folded + kEachByte * (128 - 'z' - 1));
  const std::uint64_t digits =
      (low + kEachByte * (128 - '0')) & ~(low + kEachByte * (128 - '9' - 1));
  const std::uint64_t underscores = ~((low ^ (kEachByte * '_')) + kEachByte * 0x7F);
  const std::uint64_t ascii = ~bytes & kHighBits;
  // A capital is a letter whose case bit is clear: bit 5 shifted to bit 7.
  return {(letters | digits | underscores) & ascii, letters & ~(bytes << 2) & ascii};
}

// The high bit of each byte of eight set where it is a small ASCII letter.
inline std::uint64_t SmallLettersOfEight(std::uint64_t bytes) {
  const std::uint64_t low = bytes & ~kHighBits;
  return (low + kEachByte * (128 - 'a')) & ~(low + kEachByte * (128 - 'z' - 1)) & ~bytes &
         kHighBits;
}

}  // namespace term_cutting

template <typename Add>
void TermCutter::EndWord(Add add) {
  if (!word_.empty() && word_.size() <= kMaxTermBytes) add(std::string_view(word_));
  word_.clear();
}

template <typename Add>
void TermCutter::EndCjk(Add add) {
  // A lone character of a run stays single.
  if (cjk_before_ != 0 && !cjk_pair_made_) {
    pair_.clear();
    codepage::AppendUtf8(pair_, cjk_before_);
    add(std::string_view(pair_));
  }
  cjk_before_ = 0;
  cjk_pair_made_ = false;
}

template <bool kUpToMarkup, typename Add, typename AddShort>
std::size_t TermCutter::Cut(std::string_view text, std::size_t i, Add add, AddShort add_short,
                            bool title_pending) {
  constexpr const auto& kClass = term_cutting::ClassesFor<kUpToMarkup>();
  constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  while (i < text.size()) {
    if constexpr (kUpToMarkup && kLittleEndian) {
      if (word_.empty() && cjk_before_ == 0) {
        bool at_markup = false;
        i = CutBlocks(text, i, title_pending, add, add_short, &at_markup);
        if (at_markup || i >= text.size()) return i;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      i = CutBeyondAscii(text, i, add);
    } else if (kClass[byte] == term_cutting::kMarkup) {
      return i;  // what is pending waits for what the markup turns out to be
    } else if (kClass[byte] == term_cutting::kOther) {
      // Blanks and punctuation end the word and the CJK run; a run of them
      // is passed over at once.
      EndWord(add);
      if (cjk_before_ != 0) EndCjk(add);
      for (++i;
           i < text.size() && kClass[static_cast<unsigned char>(text[i])] == term_cutting::kOther;)
        ++i;
    } else {
      // ASCII, the bulk of most pages.
      if (cjk_before_ != 0) EndCjk(add);
      if constexpr (kLittleEndian) {
        if (word_.empty() && CutEightBytes<kUpToMarkup>(text, i, add_short)) continue;
      }
      i = CutRun<kUpToMarkup>(text, i, add);
    }
  }
  return i;
}

template <bool kUpToMarkup, typename AddShort>
bool TermCutter::CutEightBytes(std::string_view text, std::size_t& i, AddShort add_short) {
  constexpr const auto& kClass = term_cutting::ClassesFor<kUpToMarkup>();
  if (i + 8 > text.size()) return false;
  std::uint64_t bytes;
  std::memcpy(&bytes, text.data() + i, 8);
  // Most of those are small letters only: they are found by a cheaper test
  // first, when a blank or punctuation follows.
  const std::uint64_t small = term_cutting::SmallLettersOfEight(bytes);
  const std::uint64_t not_small = ~small & term_cutting::kHighBits;
  if (not_small != 0) {
    const auto size = static_cast<std::size_t>(std::countr_zero(not_small)) / 8;
    const auto stop = static_cast<unsigned char>(text[i + size]);
    if (size > 0 && kClass[stop] == term_cutting::kOther) {
      add_short(bytes & ((std::uint64_t{1} << (8 * size)) - 1), size);
      i += size + 1;
      return true;
    }
  }
  const term_cutting::EightKinds kinds = term_cutting::KindsOfEight(bytes);
  const std::uint64_t stops = ~kinds.word & term_cutting::kHighBits;
  if (stops == 0) return false;
  const auto size = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
  const auto stop = static_cast<unsigned char>(text[i + size]);
  const unsigned char kind =
      stop < 0x80 ? kClass[stop] : static_cast<unsigned char>(term_cutting::kBeyond);
  if (kind != term_cutting::kOther &&
      !(kind == term_cutting::kMarkup && term_cutting::MarkupEndsWord(text, i + size)))
    return false;
  const std::uint64_t lowered = bytes | (kinds.capitals >> 2);
  add_short(lowered & ((std::uint64_t{1} << (8 * size)) - 1), size);
  i += kind == term_cutting::kOther ? size + 1 : size;
  return true;
}

template <bool kUpToMarkup, typename Add>
std::size_t TermCutter::CutRun(std::string_view text, std::size_t i, Add add) {
  constexpr const auto& kClass = term_cutting::ClassesFor<kUpToMarkup>();
  std::size_t end = i;
  bool upper = false;
  int stop = -1;  // the class of the byte that ends the run, when known
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time while eight are left.
    for (; end + 8 <= text.size(); end += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, text.data() + end, 8);
      const term_cutting::EightKinds kinds = term_cutting::KindsOfEight(bytes);
      const std::uint64_t stops = ~kinds.word & term_cutting::kHighBits;
      if (stops == 0) {
        upper = upper || kinds.capitals != 0;
        continue;
      }
      // The bits below the first stop's high bit cover the bytes before;
      // the stop is beyond ASCII when its high bit is set in the text.
      const std::uint64_t first_stop = stops & (0 - stops);
      upper = upper || (kinds.capitals & (first_stop - 1)) != 0;
      stop = (bytes & first_stop) != 0 ? term_cutting::kBeyond : term_cutting::kOther;
      end += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
      break;
    }
  }
  if (stop < 0) {
    for (; end < text.size(); ++end) {
      const unsigned char kind = kClass[static_cast<unsigned char>(text[end])];
      if (kind == term_cutting::kCapital) {
        upper = true;
      } else if (kind != term_cutting::kWordPart) {
        stop = kind;
        break;
      }
    }
  }
  const std::size_t size = end - i;
  // A stop at markup (the eight-byte read sees it as kOther) ends the word
  // only where it surely does; the markup is left to the caller.
  bool at_markup = false;
  if constexpr (kUpToMarkup) {
    if (stop == term_cutting::kOther || stop == term_cutting::kMarkup) {
      at_markup = kClass[static_cast<unsigned char>(text[end])] == term_cutting::kMarkup;
      stop = at_markup && !term_cutting::MarkupEndsWord(text, end) ? term_cutting::kMarkup
                                                                   : term_cutting::kOther;
    }
  }
  if (stop == term_cutting::kOther && word_.empty()) {
    // A whole word of ASCII letters and digits is handed over as it stands
    // in the text, without a copy, or lowered into a buffer on the stack
    // when it has capitals.
    if (size <= kMaxTermBytes && !upper) {
      add(text.substr(i, size));
    } else if (size <= kMaxTermBytes) {
      char lowered[kMaxTermBytes];
      for (std::size_t k = 0; k < size; ++k) lowered[k] = LowerAscii(text[i + k]);
      add(std::string_view(lowered, size));
    }
    // The blank or punctuation after it ends nothing more.
    return at_markup ? end : end + 1;
  }
  // The word goes on beyond ASCII, began there, or may go on in the next
  // piece. Beyond kMaxTermBytes it is no term, however long.
  if (word_.size() <= kMaxTermBytes) {
    const std::size_t kept = std::min(size, kMaxTermBytes + 1 - word_.size());
    const std::size_t at = word_.size();
    word_.append(text.substr(i, kept));
    if (upper)
      for (std::size_t k = at; k < word_.size(); ++k) word_[k] = LowerAscii(word_[k]);
  }
  return end;
}

template <typename Add>
std::size_t TermCutter::CutBeyondAscii(std::string_view text, std::size_t i, Add add) {
  FoldedChar own;
  for (const FoldedChar folded : FoldChar(NextUtf8Char(text, i), &own)) AddFolded(folded, add);
  return i;
}

template <typename Add>
void TermCutter::AddFolded(FoldedChar folded, Add add) {
  const char32_t c = CharOf(folded);
  switch (KindOf(folded)) {
    case CharKind::kCjk:
      EndWord(add);
      if (cjk_before_ != 0) {
        pair_.clear();
        codepage::AppendUtf8(pair_, cjk_before_);
        codepage::AppendUtf8(pair_, c);
        add(std::string_view(pair_));
        cjk_pair_made_ = true;
      }
      cjk_before_ = c;
      break;
    case CharKind::kWord:
      if (cjk_before_ != 0) EndCjk(add);
      codepage::AppendUtf8(word_, c);
      break;
    case CharKind::kOther:
      EndWord(add);
      if (cjk_before_ != 0) EndCjk(add);
      break;
  }
}

template <typename Add, typename AddShort>
std::size_t TermCutter::CutBlocks(std::string_view text, std::size_t i, bool title_pending, Add add,
                                  AddShort add_short, bool* at_markup) {
  constexpr std::size_t kBlock = TextBlock::kSize;
  while (i < text.size()) {
    if (block_text_ != text.data() || block_text_size_ != text.size() || i < block_start_ ||
        i - block_start_ >= kBlock) {
      block_text_ = text.data();
      block_text_size_ = text.size();
      block_start_ = i;
      ClassifyTextBlock(text.data() + i, std::min(kBlock, text.size() - i), &block_);
    }
    const std::size_t base = block_start_;
    const std::size_t valid = std::min(kBlock, text.size() - base);  // the text's bytes
    const std::uint64_t from_i = ~std::uint64_t{0} << (i - base);
    // Words are cut up to the first byte beyond ASCII or markup, where this
    // way stops, else to the text's end in the block.
    const std::uint64_t special = (block_.beyond | block_.markup) & from_i;
    const std::size_t limit =
        special != 0 ? static_cast<std::size_t>(std::countr_zero(special)) : valid;
    // The first byte of each word, and the first byte after each (none after
    // a word that runs to the block's end).
    const std::uint64_t words = block_.word & from_i;
    std::uint64_t starts = words & ~(words << 1);
    std::uint64_t ends = ~words & (words << 1);
    std::size_t after_tag = 0;
    for (;; starts &= starts - 1, ends &= ends - 1) {
      const std::size_t start =
          starts != 0 ? static_cast<std::size_t>(std::countr_zero(starts)) : kBlock;
      if (start >= limit) {
        // Blanks and punctuation up to the limit.
        if (limit == valid) break;
        if ((block_.markup >> limit & 1) == 0) return base + limit;
        after_tag = PassPlainTag(text, base + limit, title_pending);
        if (after_tag != 0) break;
        *at_markup = true;
        return base + limit;
      }
      const std::size_t end = ends != 0 ? static_cast<std::size_t>(std::countr_zero(ends)) : kBlock;
      const std::size_t size = end - start;
      if (end >= limit) {
        // The word runs to the block's end: it is read from a block that
        // starts with it, unless it fills a whole one.
        if (end == kBlock) {
          if (start == 0) return base;
          i = base + start;
          block_text_ = nullptr;
          break;
        }
        // At the text's end the word may go on, and before the byte that
        // limits this way (beyond ASCII, or markup) unless it is a tag.
        if (end == valid || !term_cutting::MarkupEndsWord(text, base + end)) return base + start;
        AddLowered(start, size, add, add_short);
        after_tag = PassPlainTag(text, base + end, title_pending);
        if (after_tag != 0) break;
        *at_markup = true;
        return base + end;
      }
      AddLowered(start, size, add, add_short);
    }
    // On after a tag passed over (a blank, with nothing pending), else after
    // the block, unless the block was dropped for a word at its end.
    if (after_tag != 0) {
      i = after_tag;
    } else if (block_text_ != nullptr) {
      i = base + valid;
    }
  }
  return i;
}

template <typename Add, typename AddShort>
void TermCutter::AddLowered(std::size_t start, std::size_t size, Add add, AddShort add_short) {
  if (size <= 8) {
    std::uint64_t key;
    std::memcpy(&key, block_.lowered + start, 8);
    add_short(key & (~std::uint64_t{0} >> (64 - 8 * size)), size);
  } else if (size <= kMaxTermBytes) {
    add(std::string_view(block_.lowered + start, size));
  }
}

template <typename Add>
void TermCutter::Break(Add add) {
  // As cutting " " does.
  EndWord(add);
  EndCjk(add);
}

template <typename Add>
void TermCutter::End(Add add) {
  Break(add);  // the text's end ends what is being read as a blank does
}

inline std::size_t TermCutter::PassPlainTag(std::string_view text, std::size_t at,
                                            bool title_pending) const {
  if (text[at] != '<' || !IsPlainTag(text, at, title_pending)) return 0;
  const std::size_t next = at - block_start_ + 1;
  const std::uint64_t ends = next < TextBlock::kSize ? block_.tag_end >> next : 0;
  if (ends != 0) return at + 1 + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
  // A tag that runs on beyond the block (long links, say): its end is looked
  // for as the page scanner looks for it.
  const std::size_t end = text.find('>', at + 1);
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace tarvolin
