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
    const char32_t c = NextUtf8Char(text, i);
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
  cutter_.Reset();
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
