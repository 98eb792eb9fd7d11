#include "menu/search_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/codepage.h"
#include "platform/utf.h"

namespace tarvolin {
namespace {

// Longer runs (encoded data, long numbers) are no words anyone types.
constexpr std::size_t kMaxTermBytes = 40;

// What each byte is to the scanner of words: a lower-case ASCII letter, digit
// or '_'; a capital; a byte beyond ASCII (which may go on the word); other.
// kMarkup: '<' and '&', for text read out of a page's markup.
enum ByteKind : unsigned char { kOther, kLower, kUpper, kBeyond, kMarkup };

constexpr std::array<unsigned char, 256> kAsciiClass = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_') table[b] = kLower;
    if (b >= 'A' && b <= 'Z') table[b] = kUpper;
    if (b >= 0x80) table[b] = kBeyond;
  }
  return table;
}();

constexpr std::array<unsigned char, 256> kMarkupClass = [] {
  std::array<unsigned char, 256> table = kAsciiClass;
  table['<'] = kMarkup;
  table['&'] = kMarkup;
  return table;
}();

// True when the markup at text[at] ('<' or '&') surely ends a word before it:
// a tag is a blank, but a comment ("<!--") joins the text on its two sides,
// and a character reference may be a letter.
bool MarkupEndsWord(std::string_view text, std::size_t at) {
  return text[at] == '<' && at + 1 < text.size() && text[at + 1] != '!';
}

// Eight bytes of text read as a little-endian word, sorted as kAsciiClass
// sorts them, all at once: the high bit of each byte set where it is an ASCII
// letter, digit or '_' (word), and where it is a capital (capitals).
constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kEachByte * 0x80;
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

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Decodes one UTF-8 character at text[i]; advances i. Malformed bytes give
// U+FFFD and advance by one.
char32_t NextChar(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? b : 0xFFFD;
  }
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

bool IsCjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) ||  // kana
         (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // Han compatibility
         (c >= 0x20000 && c <= 0x2FFFF);  // Han, further planes
}

// Letters and digits as the page script's \p{L}\p{N}_ finds them, closely
// enough for the characters help pages hold: ASCII ones, '_', and every
// character above U+007F that is no punctuation, symbol or blank.
bool IsWordChar(char32_t c) {
  if (c < 0x80)
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, arrows, symbols
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE30 && c <= 0xFE4F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;  // full-width punctuation
  if (c >= 0xFF1A && c <= 0xFF20) return false;
  if (c >= 0xFF3B && c <= 0xFF40) return false;
  if (c >= 0xFF5B && c <= 0xFF65) return false;
  if (c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return true;
}

// Lower case and full-width ASCII folded, for the letters whose case help
// pages use: ASCII, Latin-1, Greek, Cyrillic.
char32_t Fold(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width forms
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// A UTF-8 byte's rank for ordering text as UTF-16 code units order it: the
// lead bytes of characters beyond U+FFFF (surrogate pairs in UTF-16) come
// before those of U+E000 to U+FFFF; all else is in byte order.
int Utf16Rank(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0xF0) return b - 2;  // 0xF0-0xF4 to 0xEE-0xF2
  if (b >= 0xEE) return b + 5;  // 0xEE-0xEF to 0xF3-0xF4
  return b;
}

// UTF-8 text as the inside of a JavaScript string literal in ASCII.
void AppendJsText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII that stands as it is (all of most terms) in one go.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"' &&
           text[plain] != '\\' && text[plain] != '<')
      ++plain;
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const char32_t c = NextChar(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '<') {
      out += static_cast<char>(c);
    } else {
      auto unit = [&out](unsigned u) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
      };
      if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c < 0x20 ? ' ' : c);
      }
    }
  }
}

// UTF-8 text as a JavaScript string literal in ASCII.
void AppendJsString(std::string& out, std::string_view text) {
  out += '"';
  AppendJsText(out, text);
  out += '"';
}

}  // namespace

template <typename Add>
void SearchIndex::TermCutter::EndWord(Add add) {
  if (!word.empty() && word.size() <= kMaxTermBytes) add(std::string_view(word));
  word.clear();
}

template <typename Add>
void SearchIndex::TermCutter::EndCjk(Add add) {
  // A lone character of a run stays single.
  if (cjk_before != 0 && !cjk_pair_made) {
    pair.clear();
    codepage::AppendUtf8(pair, cjk_before);
    add(std::string_view(pair));
  }
  cjk_before = 0;
  cjk_pair_made = false;
}

template <bool kUpToMarkup, typename Add, typename AddShort>
std::size_t SearchIndex::TermCutter::Cut(std::string_view text, std::size_t i, Add add,
                                         AddShort add_short, bool title_pending) {
  constexpr const std::array<unsigned char, 256>& kClass = kUpToMarkup ? kMarkupClass : kAsciiClass;
  while (i < text.size()) {
    if constexpr (kUpToMarkup && std::endian::native == std::endian::little) {
      if (word.empty() && cjk_before == 0) {
        bool at_markup = false;
        i = CutBlocks(text, i, title_pending, add, add_short, &at_markup);
        if (at_markup || i >= text.size()) return i;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // Beyond ASCII: below.
    } else if (kClass[byte] == kMarkup) {
      return i;  // what is pending waits for what the markup turns out to be
    } else if (kClass[byte] == kOther) {
      // Blanks and punctuation end the word and the CJK run; a run of them
      // is passed over at once.
      EndWord(add);
      if (cjk_before != 0) EndCjk(add);
      for (++i; i < text.size() && kClass[static_cast<unsigned char>(text[i])] == kOther;) ++i;
      continue;
    } else {
      // ASCII, the bulk of most pages: a whole word of ASCII letters and
      // digits is handed over as it stands in the text, without a copy, or
      // lowered into a buffer on the stack when it has capitals.
      if (cjk_before != 0) EndCjk(add);
      if constexpr (std::endian::native == std::endian::little) {
        // Most words are shorter than eight bytes and followed by a blank
        // or punctuation: one read of eight bytes finds the word's end, and
        // its key is those bytes lowered.
        if (word.empty() && i + 8 <= text.size()) {
          std::uint64_t bytes;
          std::memcpy(&bytes, text.data() + i, 8);
          // Most of those are small letters only: they are found by a
          // cheaper test first, when a blank or punctuation follows.
          const std::uint64_t small = SmallLettersOfEight(bytes);
          const std::uint64_t not_small = ~small & kHighBits;
          if (not_small != 0) {
            const auto size = static_cast<std::size_t>(std::countr_zero(not_small)) / 8;
            const auto stop = static_cast<unsigned char>(text[i + size]);
            if (size > 0 && kClass[stop] == kOther) {
              add_short(bytes & ((std::uint64_t{1} << (8 * size)) - 1), size);
              i += size + 1;
              continue;
            }
          }
          const EightKinds kinds = KindsOfEight(bytes);
          const std::uint64_t stops = ~kinds.word & kHighBits;
          if (stops != 0) {
            const auto size = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
            const auto stop = static_cast<unsigned char>(text[i + size]);
            const unsigned char kind =
                stop < 0x80 ? kClass[stop] : static_cast<unsigned char>(kBeyond);
            if (kind == kOther || (kind == kMarkup && MarkupEndsWord(text, i + size))) {
              const std::uint64_t lowered = bytes | (kinds.capitals >> 2);
              add_short(lowered & ((std::uint64_t{1} << (8 * size)) - 1), size);
              i += kind == kOther ? size + 1 : size;
              continue;
            }
          }
        }
      }
      std::size_t end = i;
      bool upper = false;
      int stop = -1;  // the class of the byte that ends the run, when known
      if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time while eight are left.
        for (; end + 8 <= text.size(); end += 8) {
          std::uint64_t bytes;
          std::memcpy(&bytes, text.data() + end, 8);
          const EightKinds kinds = KindsOfEight(bytes);
          const std::uint64_t stops = ~kinds.word & kHighBits;
          if (stops == 0) {
            upper = upper || kinds.capitals != 0;
            continue;
          }
          // The bits below the first stop's high bit cover the bytes before;
          // the stop is beyond ASCII when its high bit is set in the text.
          const std::uint64_t first_stop = stops & (0 - stops);
          upper = upper || (kinds.capitals & (first_stop - 1)) != 0;
          stop = (bytes & first_stop) != 0 ? kBeyond : kOther;
          end += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
          break;
        }
      }
      if (stop < 0) {
        for (; end < text.size(); ++end) {
          const unsigned char kind = kClass[static_cast<unsigned char>(text[end])];
          if (kind == kUpper) {
            upper = true;
          } else if (kind != kLower) {
            stop = kind;
            break;
          }
        }
      }
      const std::size_t size = end - i;
      // A stop at markup (the eight-byte read sees it as kOther) ends the
      // word only where it surely does; the markup is left to the caller.
      bool at_markup = false;
      if constexpr (kUpToMarkup) {
        if (stop == kOther || stop == kMarkup) {
          at_markup = kClass[static_cast<unsigned char>(text[end])] == kMarkup;
          stop = at_markup && !MarkupEndsWord(text, end) ? kMarkup : kOther;
        }
      }
      if (stop == kOther && word.empty()) {
        if (size <= kMaxTermBytes && !upper) {
          add(text.substr(i, size));
        } else if (size <= kMaxTermBytes) {
          char lowered[kMaxTermBytes];
          for (std::size_t k = 0; k < size; ++k) lowered[k] = LowerAscii(text[i + k]);
          add(std::string_view(lowered, size));
        }
        // The blank or punctuation after it ends nothing more.
        i = at_markup ? end : end + 1;
        continue;
      }
      // The word goes on beyond ASCII, began there, or may go on in the
      // next piece. Beyond kMaxTermBytes it is no term, however long.
      if (word.size() <= kMaxTermBytes) {
        const std::size_t kept = std::min(size, kMaxTermBytes + 1 - word.size());
        const std::size_t at = word.size();
        word.append(text.substr(i, kept));
        if (upper)
          for (std::size_t k = at; k < word.size(); ++k) word[k] = LowerAscii(word[k]);
      }
      i = end;
      continue;
    }
    const char32_t c = Fold(NextChar(text, i));
    if (IsCjk(c)) {
      EndWord(add);
      if (cjk_before != 0) {
        pair.clear();
        codepage::AppendUtf8(pair, cjk_before);
        codepage::AppendUtf8(pair, c);
        add(std::string_view(pair));
        cjk_pair_made = true;
      }
      cjk_before = c;
    } else if (IsWordChar(c)) {
      if (cjk_before != 0) EndCjk(add);
      codepage::AppendUtf8(word, c);
    } else {
      EndWord(add);
      if (cjk_before != 0) EndCjk(add);
    }
  }
  return i;
}

template <typename Add, typename AddShort>
std::size_t SearchIndex::TermCutter::CutBlocks(std::string_view text, std::size_t i,
                                               bool title_pending, Add add, AddShort add_short,
                                               bool* at_markup) {
  constexpr std::size_t kBlock = TextBlock::kSize;
  while (i < text.size()) {
    if (block_text != text.data() || block_text_size != text.size() || i < block_start ||
        i - block_start >= kBlock) {
      block_text = text.data();
      block_text_size = text.size();
      block_start = i;
      SortTextBlock(text.data() + i, std::min(kBlock, text.size() - i), &block);
    }
    const std::size_t base = block_start;
    const std::size_t valid = std::min(kBlock, text.size() - base);  // the text's bytes
    const std::uint64_t from_i = ~std::uint64_t{0} << (i - base);
    // Words are cut up to the first byte beyond ASCII or markup, where this
    // way stops, else to the text's end in the block.
    const std::uint64_t special = (block.beyond | block.markup) & from_i;
    const std::size_t limit =
        special != 0 ? static_cast<std::size_t>(std::countr_zero(special)) : valid;
    // The first byte of each word, and the first byte after each (none after
    // a word that runs to the block's end).
    const std::uint64_t word = block.word & from_i;
    std::uint64_t starts = word & ~(word << 1);
    std::uint64_t ends = ~word & (word << 1);
    std::size_t after_tag = 0;
    for (;; starts &= starts - 1, ends &= ends - 1) {
      const std::size_t start =
          starts != 0 ? static_cast<std::size_t>(std::countr_zero(starts)) : kBlock;
      if (start >= limit) {
        // Blanks and punctuation up to the limit.
        if (limit == valid) break;
        if ((block.markup >> limit & 1) == 0) return base + limit;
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
          block_text = nullptr;
          break;
        }
        // At the text's end the word may go on, and before the byte that
        // limits this way (beyond ASCII, or markup) unless it is a tag.
        if (end == valid || !MarkupEndsWord(text, base + end)) return base + start;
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
    } else if (block_text != nullptr) {
      i = base + valid;
    }
  }
  return i;
}

std::size_t SearchIndex::TermCutter::PassPlainTag(std::string_view text, std::size_t at,
                                                  bool title_pending) const {
  if (text[at] != '<') return 0;
  const std::size_t next = at - block_start + 1;
  const std::uint64_t ends = next < TextBlock::kSize ? block.tag_end >> next : 0;
  if (ends == 0 || !IsPlainTag(text, at, title_pending)) return 0;
  return at + 1 + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
}

template <typename Add, typename AddShort>
void SearchIndex::TermCutter::AddLowered(std::size_t start, std::size_t size, Add add,
                                         AddShort add_short) {
  if (size <= 8) {
    std::uint64_t key;
    std::memcpy(&key, block.lowered + start, 8);
    add_short(key & (~std::uint64_t{0} >> (64 - 8 * size)), size);
  } else if (size <= kMaxTermBytes) {
    add(std::string_view(block.lowered + start, size));
  }
}

template <typename Add>
void SearchIndex::TermCutter::Break(Add add) {
  // As cutting " " does.
  EndWord(add);
  EndCjk(add);
}

template <typename Add>
void SearchIndex::TermCutter::End(Add add) {
  Break(add);  // the text's end ends what is being read as a blank does
}

std::vector<std::string> SearchIndex::Terms(std::string_view text) {
  std::vector<std::string> terms;
  const auto add = [&terms](std::string_view term) { terms.emplace_back(term); };
  TermCutter cutter;
  cutter.Cut<false>(text, 0, add, [&terms](std::uint64_t key, std::size_t size) {
    terms.emplace_back(reinterpret_cast<const char*>(&key), size);
  });
  cutter.End(add);
  return terms;
}

namespace {

// The n <= 8 bytes at p as the first bytes of a 64-bit word, zeros after (as
// copying them into it gives). On little-endian processors by two loads of
// fixed size, which need no call, overlapping where n is not a power of two.
std::uint64_t ShortKey(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      std::uint32_t low;
      std::uint32_t high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      return low | (static_cast<std::uint64_t>(high) << (8 * (n - 4)));
    }
    if (n == 0) return 0;
    const auto byte = [p](std::size_t k) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
  } else {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
  }
}

// The key of a term: its bytes when it has at most 8, else a hash of it,
// eight bytes at a time.
std::uint64_t TermKey(std::string_view term) {
  std::uint64_t w = 0;
  if (term.size() <= 8) return ShortKey(term.data(), term.size());
  std::uint64_t h = term.size() * 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= term.size(); i += 8) {
    std::memcpy(&w, term.data() + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h ^ ShortKey(term.data() + i, term.size() - i);
}

// Where a key's probing starts in a table of mask + 1 slots.
std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
  const std::uint64_t h = key * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

// True when the n > 8 bytes at a and b are the same, compared eight at a
// time (the last eight overlapping) without a call.
bool SameLongTerm(const char* a, const char* b, std::size_t n) {
  const auto eight = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (eight(a + i) != eight(b + i)) return false;
  return eight(a + n - 8) == eight(b + n - 8);
}

// Asks the processor to fetch the memory at p for reading soon.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// How far ahead the memory of the index's terms is fetched when a page's
// terms are looked up, and the page table's first room (16 KB: it stays in
// the processor's first cache).
constexpr std::size_t kFetchAhead = 8;
constexpr std::size_t kFirstPageRoom = 1024;

}  // namespace

void SearchIndex::ReleaseLookup() {
  std::vector<Slot>().swap(slots_);
  std::vector<PageSlot>().swap(page_table_);
  std::vector<std::uint32_t>().swap(page_used_);
  std::string().swap(page_long_);
  std::vector<std::size_t>().swap(page_slots_);
}

void SearchIndex::PlaceSlots(std::size_t room) {
  std::vector<Slot> old(room);
  old.swap(slots_);
  const std::size_t mask = room - 1;
  if (old.empty()) {
    // Released: every term placed again.
    for (std::uint32_t id = 0; id < terms_.size(); ++id) {
      const std::string_view known = Term(id);
      const std::uint64_t known_key = TermKey(known);
      std::size_t at = SlotOf(known_key, mask);
      while (slots_[at].id != 0) at = (at + 1) & mask;
      slots_[at] = {known_key, id + 1, static_cast<std::uint16_t>(known.size())};
    }
    return;
  }
  for (const Slot& moved : old) {
    if (moved.id == 0) continue;
    std::size_t to = SlotOf(moved.key, mask);
    while (slots_[to].id != 0) to = (to + 1) & mask;
    slots_[to] = moved;
  }
  // The page's terms are found again where they went.
  for (std::size_t& at : page_slots_) {
    const Slot& moved = old[at];
    at = SlotOf(moved.key, mask);
    while (slots_[at].id != moved.id) at = (at + 1) & mask;
  }
}

std::size_t SearchIndex::NewTerm(std::size_t at, std::uint64_t key, std::string_view term) {
  const auto id = static_cast<std::uint32_t>(terms_.size());
  slots_[at] = {key, id + 1, static_cast<std::uint16_t>(term.size())};
  term_bytes_.append(term);
  term_start_.push_back(static_cast<std::uint32_t>(term_bytes_.size()));
  terms_.emplace_back();
  if (terms_.size() * 4 > slots_.size() * 3) {
    // Three quarters full: twice the room. (Fuller tables probe longer; an
    // emptier one does not stay in the processor's caches.)
    PlaceSlots(slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (at = SlotOf(key, mask); slots_[at].id != id + 1;) at = (at + 1) & mask;
  }
  return at;
}

inline std::size_t SearchIndex::FindSlot(std::uint64_t key, std::string_view term) {
  const auto size = static_cast<std::uint16_t>(term.size());
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.id == 0) return NewTerm(at, key, term);
    if (slot.key == key && slot.size == size &&
        (size <= 8 ||
         SameLongTerm(term_bytes_.data() + term_start_[slot.id - 1], term.data(), size)))
      return at;
  }
}

inline void SearchIndex::AddShortPageWord(std::uint64_t key, std::size_t size) {
  const std::size_t mask = page_table_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    PageSlot& slot = page_table_[at];
    if (slot.key == key && slot.size == size) {
      if (slot.count < 0xFFFF) ++slot.count;
      return;
    }
    if (slot.size == 0) {
      slot = {key, 0, static_cast<std::uint16_t>(size), 1};
      NewPageTerm(at);
      return;
    }
  }
}

inline void SearchIndex::AddPageWord(std::string_view term) {
  if (term.size() <= 8) {
    AddShortPageWord(ShortKey(term.data(), term.size()), term.size());
    return;
  }
  const std::uint64_t key = TermKey(term);
  const auto size = static_cast<std::uint16_t>(term.size());
  const std::size_t mask = page_table_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    PageSlot& slot = page_table_[at];
    if (slot.key == key && slot.size == size &&
        SameLongTerm(page_long_.data() + slot.start, term.data(), size)) {
      if (slot.count < 0xFFFF) ++slot.count;
      return;
    }
    if (slot.size == 0) {
      slot = {key, static_cast<std::uint32_t>(page_long_.size()), size, 1};
      page_long_.append(term);
      NewPageTerm(at);
      return;
    }
  }
}

void SearchIndex::NewPageTerm(std::size_t at) {
  page_used_.push_back(static_cast<std::uint32_t>(at));
  if (page_used_.size() * 2 <= page_table_.size()) return;
  // Half full: twice the room, the terms in the order first seen.
  std::vector<PageSlot> old(page_table_.size() * 2);
  old.swap(page_table_);
  const std::size_t mask = page_table_.size() - 1;
  for (std::uint32_t& used : page_used_) {
    std::size_t to = SlotOf(old[used].key, mask);
    while (page_table_[to].size != 0) to = (to + 1) & mask;
    page_table_[to] = old[used];
    used = static_cast<std::uint32_t>(to);
  }
}

void SearchIndex::AddPage(std::string_view link, std::string_view title, std::string_view text,
                          unsigned link_code_page) {
  BeginPage(link, link_code_page);
  AddText(text);
  EndPage(title);
}

void SearchIndex::AddPageMarkup(std::string_view link, std::string_view html,
                                unsigned fallback_code_page, unsigned link_code_page) {
  BeginPage(link, link_code_page);
  SearchIndexSink sink(this);
  if (ScanPageText(html, fallback_code_page, sink, &title_)) {
    EndPage(title_);
  } else {
    ExtractPageText(html, fallback_code_page, &page_text_, &scratch_);
    AddText(page_text_.text);
    EndPage(page_text_.title);
  }
}

void SearchIndex::BeginPage(std::string_view link, unsigned link_code_page) {
  pages_.emplace_back();  // the title, when the page ends
  pages_.push_back(link_code_page == codepage::kUtf8
                       ? std::string(link)
                       : codepage::Convert(link, link_code_page, codepage::kUtf8));
  // Counted within the page first, then one posting per term of the page.
  if (page_table_.empty()) page_table_.resize(kFirstPageRoom);
  page_used_.clear();
  page_long_.clear();
  cutter_.word.clear();
  cutter_.ForgetBlock();
  cutter_.cjk_before = 0;
  cutter_.cjk_pair_made = false;
}

void SearchIndex::AddText(std::string_view piece) {
  cutter_.Cut<false>(
      piece, 0, [this](std::string_view term) { AddPageWord(term); },
      [this](std::uint64_t key, std::size_t size) { AddShortPageWord(key, size); });
}

std::size_t SearchIndex::AddTextUpToMarkup(std::string_view html, std::size_t from,
                                           bool title_pending) {
  return cutter_.Cut<true>(
      html, from, [this](std::string_view term) { AddPageWord(term); },
      [this](std::uint64_t key, std::size_t size) { AddShortPageWord(key, size); }, title_pending);
}

void SearchIndex::AddBlank() {
  cutter_.Break([this](std::string_view term) { AddPageWord(term); });
}

void SearchIndex::EndPage(std::string_view title) {
  cutter_.End([this](std::string_view term) { AddPageWord(term); });
  const auto page = static_cast<std::uint32_t>(pages_.size() / 2 - 1);
  pages_[2 * page] = title;
  LookUpPageTerms();
  const std::size_t n = page_slots_.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kFetchAhead < n) Prefetch(&terms_[slots_[page_slots_[k + kFetchAhead]].id - 1]);
    Postings& term = terms_[slots_[page_slots_[k]].id - 1];
    PageSlot& counted = page_table_[page_used_[k]];
    const std::uint32_t count = counted.count;
    counted = PageSlot();
    const std::uint32_t weight = count == 1 ? 0 : count < 4 ? 1 : count < 8 ? 2 : 3;
    std::uint32_t posting = (page - term.last_page) * 4 + weight;
    for (; posting >= 32; posting >>= 5) term.list += kMoreDigits[posting & 31];
    term.list += kLastDigits[posting];
    term.last_page = page;
  }
  page_used_.clear();
  page_long_.clear();
}

void SearchIndex::LookUpPageTerms() {
  if (slots_.empty()) PlaceSlots(std::bit_ceil(std::max<std::size_t>(1024, terms_.size() * 2)));
  page_slots_.clear();
  const std::size_t n = page_used_.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kFetchAhead < n)
      Prefetch(&slots_[SlotOf(page_table_[page_used_[k + kFetchAhead]].key, slots_.size() - 1)]);
    const PageSlot& counted = page_table_[page_used_[k]];
    // A short term's bytes are its key's (copied in and out alike).
    const std::string_view term =
        counted.size <= 8
            ? std::string_view(reinterpret_cast<const char*>(&counted.key), counted.size)
            : std::string_view(page_long_).substr(counted.start, counted.size);
    page_slots_.push_back(FindSlot(counted.key, term));
  }
}

std::string SearchIndex::Script() const {
  // Room for the whole script at once, so that a large one is not copied as
  // it grows; escapes are rare but for texts beyond ASCII.
  std::size_t room = 64 + term_bytes_.size() * 2 + terms_.size() * 4;
  for (const std::string& page : pages_) room += page.size() + 8;
  for (const Postings& term : terms_) room += term.list.size();
  std::string out;
  out.reserve(room);
  out += "dTree.receive(\"search\",{\"pages\":[\n";
  for (std::size_t i = 0; i < pages_.size(); i += 2) {
    AppendJsString(out, pages_[i]);
    out += ',';
    AppendJsString(out, pages_[i + 1]);
    out += ",\n";
  }
  out += "],\n\"terms\":\"\\n\\\n";
  // Sorted, so that the same pages give the same file.
  for (const std::uint32_t id : SortedTerms()) {
    // Terms are letters and digits: they need escaping beyond ASCII only.
    AppendJsText(out, Term(id));
    out += ':';
    out += terms_[id].list;
    out += "\\n\\\n";
  }
  out += "\"});\n";
  return out;
}

std::vector<std::uint32_t> SearchIndex::SortedTerms() const {
  // In the order of their UTF-16 code units, as the page's script compares
  // strings, so that it can look a word up by halving. Bytes that are equal
  // rank equally, so the terms are compared where they first differ: most
  // already in their first eight bytes, taken as one number (ranked bytes,
  // the first highest; zeros after a shorter term, which holds none).
  const auto sort_key = [](std::string_view term) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k)
      key = key << 8 | (k < term.size() ? static_cast<std::uint64_t>(Utf16Rank(term[k])) : 0);
    return key;
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(terms_.size());
  for (std::uint32_t id = 0; id < keyed.size(); ++id) keyed[id] = {sort_key(Term(id)), id};
  std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    std::string_view x = Term(a.second);
    std::string_view y = Term(b.second);
    for (;;) {
      const auto [at_x, at_y] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
      if (at_x == x.end() || at_y == y.end()) return at_x == x.end() && at_y != y.end();
      const int rank_x = Utf16Rank(*at_x);
      const int rank_y = Utf16Rank(*at_y);
      if (rank_x != rank_y) return rank_x < rank_y;
      x = x.substr(static_cast<std::size_t>(at_x - x.begin()) + 1);
      y = y.substr(static_cast<std::size_t>(at_y - y.begin()) + 1);
    }
  });
  std::vector<std::uint32_t> order(keyed.size());
  for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
  return order;
}

}  // namespace tarvolin
