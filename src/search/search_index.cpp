/*
 * Builds the search index one page at a time. BeginPage records the page's place and link. Text
 * then arrives through AddText, AddTextUpToMarkup and AddBlank; cutter_ cuts it into terms, each
 * counted in a small open-addressed page table, with its position noted in page_places_. EndPage
 * marks the title's terms and looks each distinct term up in terms_ once. It then groups the
 * page's word positions by term and hands terms_ one posting per term before clearing the page's
 * state. SortPages renumbers the pages by place afterwards, and Script and PlacesScript write the
 * result.
 */
#include "search/search_index.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/codepage.h"
#include "search/search_script.h"
#include "search/term_hash.h"

namespace tarvolin {
namespace {

using term_hash::SameLongTerm;
using term_hash::ShortKey;
using term_hash::SlotOf;
using term_hash::TermKey;

// How far ahead the memory of the index's terms is fetched when a page's
// terms are looked up, and the page table's first room (16 KB: it stays in
// the processor's first cache).
constexpr std::size_t kFetchAhead = 8;
// Must stay a power of two: every probe wraps with the mask size - 1.
constexpr std::size_t kFirstPageRoom = 1024;

}  // namespace

std::vector<std::string> SearchIndex::Terms(std::string_view text) {
  std::vector<std::string> terms;
  const auto add = [&terms](std::string_view term) { terms.emplace_back(term); };
  TermCutter cutter;
  // Short terms come as a key and a size; their bytes are copied straight out of the key's memory.
  cutter.Cut<false>(text, 0, add, [&terms](std::uint64_t key, std::size_t size) {
    terms.emplace_back(reinterpret_cast<const char*>(&key), size);
  });
  // Ended with the same handler, so terms the cutter hands over only at its end are also kept.
  cutter.End(add);
  return terms;
}

void SearchIndex::ReleaseLookup() {
  terms_.ReleaseLookup();
  // Swapping with an empty vector frees the capacity that clear would keep; BeginPage sizes
  // page_table_ again when it is empty.
  std::vector<PageSlot>().swap(page_table_);
  std::vector<std::uint32_t>().swap(page_used_);
  std::string().swap(page_long_);
  std::vector<std::uint32_t>().swap(page_terms_);
  std::vector<std::uint32_t>().swap(page_places_);
  std::vector<std::uint32_t>().swap(place_starts_);
  std::vector<std::uint32_t>().swap(word_places_);
}

inline std::size_t SearchIndex::AddShortPageWord(std::uint64_t key, std::size_t size) {
  const std::size_t mask = page_table_.size() - 1;
  // Linear probing from the key's slot. It always ends at a match or an empty slot, because
  // NewPageTerm keeps the table at most half full.
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    PageSlot& slot = page_table_[at];
    if (slot.key == key && slot.size == size) {
      if (slot.count < kMaxPageCount) ++slot.count;
      return at;
    }
    if (slot.size == 0) {
      // A new term: count 1, and order is the index it is about to take in page_used_.
      slot = {key, 0,     static_cast<std::uint16_t>(size),
              1,   false, static_cast<std::uint32_t>(page_used_.size())};
      return NewPageTerm(at);
    }
  }
}

inline std::size_t SearchIndex::AddPageWord(std::string_view term) {
  // Terms of at most 8 bytes take the key-only path.
  if (term.size() <= 8) return AddShortPageWord(ShortKey(term.data(), term.size()), term.size());
  const std::uint64_t key = TermKey(term);
  const auto size = static_cast<std::uint16_t>(term.size());
  const std::size_t mask = page_table_.size() - 1;
  for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
    PageSlot& slot = page_table_[at];
    // Equal key and size are not enough for a longer term, so its bytes are compared with those
    // kept in page_long_.
    if (slot.key == key && slot.size == size &&
        SameLongTerm(page_long_.data() + slot.start, term.data(), size)) {
      if (slot.count < kMaxPageCount) ++slot.count;
      return at;
    }
    if (slot.size == 0) {
      slot = {key,   static_cast<std::uint32_t>(page_long_.size()), size, 1,
              false, static_cast<std::uint32_t>(page_used_.size())};
      page_long_.append(term);
      return NewPageTerm(at);
    }
  }
}

std::size_t SearchIndex::NewPageTerm(std::size_t at) {
  page_used_.push_back(static_cast<std::uint32_t>(at));
  // Grows once the terms pass half the slots: with 1024 slots, the 513th term doubles the table to
  // 2048.
  if (page_used_.size() * 2 <= page_table_.size()) return at;
  // Half full: twice the room, the terms in the order first seen.
  std::vector<PageSlot> old(page_table_.size() * 2);
  old.swap(page_table_);
  const std::size_t mask = page_table_.size() - 1;
  // Reinserting in page_used_ order leaves each slot's order field true and points page_used_ at
  // the new slots. The term just added is last, so its new slot is back().
  for (std::uint32_t& used : page_used_) {
    std::size_t to = SlotOf(old[used].key, mask);
    while (page_table_[to].size != 0) to = (to + 1) & mask;
    page_table_[to] = old[used];
    used = static_cast<std::uint32_t>(to);
  }
  return page_used_.back();
}

void SearchIndex::AddPage(std::string_view link, std::string_view title, std::string_view text,
                          unsigned link_code_page) {
  BeginPage(link, link_code_page);
  AddText(text);
  EndPage(title);
}

void SearchIndex::AddPageMarkup(std::string_view link, std::string_view html,
                                unsigned fallback_code_page, unsigned link_code_page,
                                std::uint64_t place) {
  BeginPage(link, link_code_page, place);
  SearchIndexSink sink(this);
  if (ScanPageText(html, fallback_code_page, sink, &title_)) {
    EndPage(title_);
  } else {
    ExtractPageText(html, fallback_code_page, &page_text_, &scratch_);
    AddText(page_text_.text);
    EndPage(page_text_.title);
  }
}

void SearchIndex::BeginPage(std::string_view link, unsigned link_code_page, std::uint64_t place) {
  // An explicit place is kept; kNextPlace takes the last page's place + 1, or 0 for the first
  // page. Places 5 then kNextPlace give 6.
  places_.push_back(place != kNextPlace ? place : places_.empty() ? 0 : places_.back() + 1);
  // Two entries per page, title then link; EndPage fills in the title.
  pages_.emplace_back();  // the title, when the page ends
  pages_.push_back(link_code_page == codepage::kUtf8
                       ? std::string(link)
                       : codepage::Convert(link, link_code_page, codepage::kUtf8));
  // Counted within the page first, then one posting per term of the page.
  if (page_table_.empty()) page_table_.resize(kFirstPageRoom);
  page_used_.clear();
  page_long_.clear();
  page_places_.clear();
  cutter_.Reset();
}

inline void SearchIndex::Occur(std::size_t slot) {
  // A word's position is its index in page_places_; the value stored is its term's order.
  page_places_.push_back(page_table_[slot].order);
}

void SearchIndex::AddText(std::string_view piece) {
  cutter_.Cut<false>(
      piece, 0, [this](std::string_view term) { Occur(AddPageWord(term)); },
      [this](std::uint64_t key, std::size_t size) { Occur(AddShortPageWord(key, size)); });
}

std::size_t SearchIndex::AddTextUpToMarkup(std::string_view html, std::size_t from,
                                           bool title_pending) {
  return cutter_.Cut<true>(
      html, from, [this](std::string_view term) { Occur(AddPageWord(term)); },
      [this](std::uint64_t key, std::size_t size) { Occur(AddShortPageWord(key, size)); },
      title_pending);
}

void SearchIndex::AddBlank() {
  cutter_.Break([this](std::string_view term) { Occur(AddPageWord(term)); });
}

void SearchIndex::EndPage(std::string_view title) {
  cutter_.End([this](std::string_view term) { Occur(AddPageWord(term)); });
  // The title's words (which the text mostly holds as well) are marked.
  cutter_.Reset();
  const auto in_title = [this](std::string_view term) {
    page_table_[AddPageWord(term)].in_title = true;
  };
  cutter_.Cut<false>(title, 0, in_title, [this](std::uint64_t key, std::size_t size) {
    page_table_[AddShortPageWord(key, size)].in_title = true;
  });
  cutter_.End(in_title);
  // pages_ holds two strings per page: with 3 pages begun, its size is 6 and this page is number
  // 2.
  const auto page = static_cast<std::uint32_t>(pages_.size() / 2 - 1);
  pages_[2 * page] = title;
  LookUpPageTerms();
  // Each term's places, in order, from the terms in the order read: counted
  // first, then placed.
  const std::size_t n = page_terms_.size();
  place_starts_.assign(n + 1, 0);
  // A counting sort of positions by term. For page_places_ {0,1,0}, the counts {0,2,1} become the
  // starts {0,2,3}. Term 0 then gets positions {0,2} and term 1 gets {1}, leaving place_starts_ at
  // {2,3,3}.
  for (const std::uint32_t order : page_places_) ++place_starts_[order + 1];
  for (std::size_t k = 0; k < n; ++k) place_starts_[k + 1] += place_starts_[k];
  word_places_.resize(page_places_.size());
  for (std::size_t place = 0; place < page_places_.size(); ++place)
    word_places_[place_starts_[page_places_[place]]++] = static_cast<std::uint32_t>(place);
  for (std::size_t k = 0; k < n; ++k) {
    // Fetched ahead, as LookUpPageTerms does for the lookups.
    if (k + kFetchAhead < n) terms_.PrefetchPostings(page_terms_[k + kFetchAhead]);
    PageSlot& counted = page_table_[page_used_[k]];
    // place_starts_[k] is now where term k's places end.
    const std::size_t begin = k == 0 ? 0 : place_starts_[k - 1];
    terms_.AddPosting(page_terms_[k], page, counted.count, counted.in_title,
                      std::span(word_places_).subspan(begin, place_starts_[k] - begin));
    // Emptying each used slot leaves the whole table empty for the next page.
    counted = PageSlot();
  }
  page_used_.clear();
  page_long_.clear();
  page_places_.clear();
}

void SearchIndex::LookUpPageTerms() {
  terms_.PrepareLookup();
  page_terms_.clear();
  const std::size_t n = page_used_.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Starts fetching the index's slot for a term kFetchAhead terms ahead.
    if (k + kFetchAhead < n) terms_.PrefetchLookup(page_table_[page_used_[k + kFetchAhead]].key);
    const PageSlot& counted = page_table_[page_used_[k]];
    // A short term's bytes are its key's (copied in and out alike).
    const std::string_view term =
        counted.size <= 8
            ? std::string_view(reinterpret_cast<const char*>(&counted.key), counted.size)
            : std::string_view(page_long_).substr(counted.start, counted.size);
    page_terms_.push_back(terms_.Find(counted.key, term));
  }
}

void SearchIndex::SortPages() {
  // Already in place order: nothing to renumber.
  if (std::is_sorted(places_.begin(), places_.end())) return;
  std::vector<std::uint32_t> by_place(places_.size());
  std::iota(by_place.begin(), by_place.end(), 0u);
  // Stable, so pages of one place keep the order they were added in.
  std::stable_sort(by_place.begin(), by_place.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return places_[a] < places_[b]; });
  // by_place[n] is the page that becomes number n.
  std::vector<std::uint32_t> number(by_place.size());
  std::vector<std::string> pages(pages_.size());
  std::vector<std::uint64_t> places(places_.size());
  for (std::uint32_t n = 0; n < by_place.size(); ++n) {
    const std::uint32_t old = by_place[n];
    number[old] = n;
    // Moves the title and the link of each page together.
    pages[2 * n] = std::move(pages_[2 * old]);
    pages[2 * n + 1] = std::move(pages_[2 * old + 1]);
    places[n] = places_[old];
  }
  pages_ = std::move(pages);
  places_ = std::move(places);
  // number maps each old page number to its new one, for the postings held in terms_.
  terms_.RenumberPages(number);
}

std::string SearchIndex::Script() const { return WriteSearchScript(pages_, terms_); }

std::string SearchIndex::PlacesScript() const { return WritePlacesScript(terms_); }

}  // namespace tarvolin
