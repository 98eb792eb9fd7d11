#pragma once
// SearchIndex: the words of a help file's pages, written as the script
// "___search.js" that the menu page's Search tab loads.
//
// Words are runs of letters and digits, folded (compatibility forms, lower
// case, no accents) as TermCutter says. Chinese, Japanese and Korean text has no blanks
// between words, so such runs are kept as overlapping pairs of characters (a
// lone character stays single): a query is cut the same way, and a page
// holds the query when it holds all its pairs.
//
// Pages may be added in any order, each with its place (a reader that
// takes them in the order of their bytes in the help file, not in the
// list's): SortPages then numbers them by place, as if they had come in
// that order, so the script does not depend on the order of reading.
//
// Not thread safe: one thread adds pages, then writes the script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/page_text.h"
#include "search/term_cutter.h"
#include "search/term_table.h"

namespace tarvolin {

class SearchIndex {
 public:
  // Adds a page: its link (relative to the menu page, in the system code
  // page), its title and its text (both UTF-8).
  void AddPage(std::string_view link, std::string_view title, std::string_view text,
               unsigned link_code_page);

  // The same for a page whose text comes in pieces: BeginPage, then AddText
  // and AddBlank in text order (the pieces join as one text; a blank is a
  // ' '), then EndPage with the title.
  // place: the page's rank for SortPages; kNextPlace ranks it after every
  // page added before.
  static constexpr std::uint64_t kNextPlace = UINT64_MAX;
  void BeginPage(std::string_view link, unsigned link_code_page, std::uint64_t place = kNextPlace);
  void AddText(std::string_view piece);
  // The text of a page's markup from html[from] up to its next '<' or '&'
  // (or its end), whose place it answers: as AddText of that piece, without
  // finding the piece's end first. Plain tags (IsPlainTag) on the way may be
  // passed over as AddBlank, up to later markup. Within a page, every call
  // must pass the same markup, unchanged: what was read of it is kept.
  std::size_t AddTextUpToMarkup(std::string_view html, std::size_t from, bool title_pending);
  void AddBlank();
  void EndPage(std::string_view title);

  // A page as stored (its markup), read for its text and title: straight
  // from the markup where it reads as UTF-8, else converted first. Its
  // character set is the one it declares, else fallback_code_page.
  void AddPageMarkup(std::string_view link, std::string_view html, unsigned fallback_code_page,
                     unsigned link_code_page, std::uint64_t place = kNextPlace);

  // Numbers the pages by their places (pages of one place in the order
  // added): the script then lists them, and every term's pages, as if they
  // had been added in that order. Costs nothing when they were.
  void SortPages();

  // Frees the table that finds terms and the room kept for a page's words,
  // for when the last page was added and the script is to be written next;
  // a page added after it builds the table again.
  void ReleaseLookup();

  // The script "___search.js" of the pages added (WriteSearchScript), in
  // the order added unless SortPages was called since.
  std::string Script() const;
  // The script "___places.js", where each word stands in the pages
  // (WritePlacesScript), for the search of phrases.
  std::string PlacesScript() const;

  // The terms of a UTF-8 text as the index cuts them, in text order
  // (repeats included).
  static std::vector<std::string> Terms(std::string_view text);

 private:
  // Counts a term of the page at hand in the page's table; a short one
  // (at most 8 bytes) by its key. The two probe the table alike; the short
  // one, taken by most words, is kept apart from the byte comparison of
  // longer terms.
  // Both answer the term's slot in page_table_.
  std::size_t AddPageWord(std::string_view term);
  std::size_t AddShortPageWord(std::uint64_t key, std::size_t size);
  // Keeps a term new to the page, now in page_table_[at]; answers its slot
  // (which moves when the table grows).
  std::size_t NewPageTerm(std::size_t at);
  // Notes that the term in page_table_[slot] stands at the page's next place.
  void Occur(std::size_t slot);
  // Finds the page's terms in the index (adding new ones), into page_terms_
  // in the order first seen. Their slots are fetched some terms ahead of
  // use, so that the table's memory is waited for once per page rather than
  // per term.
  void LookUpPageTerms();

  TermTable terms_;
  // The page at hand's terms, how often it holds each (up to
  // kMaxPageCount) and whether its title holds it,
  // in a table of its own, keyed as the index's is and probed alike: small,
  // so that a word's lookup stays in the processor's cache; the index's
  // larger table is looked up once per term of the page.
  struct PageSlot {
    std::uint64_t key = 0;
    std::uint32_t start = 0;  // a longer term's place in page_long_
    std::uint16_t size = 0;   // 0 for an empty slot
    std::uint16_t count = 0;
    bool in_title = false;
    std::uint32_t order = 0;  // its place in page_used_
  };
  static constexpr std::uint16_t kMaxPageCount = 0xFFFF;
  std::vector<PageSlot> page_table_;
  std::vector<std::uint32_t> page_used_;   // its slots in use, first seen first
  std::string page_long_;                  // the longer terms of the page
  std::vector<std::uint32_t> page_terms_;  // the index's ids of page_used_'s terms
  // The page's words in order, each as its term's place in page_used_; and
  // room to sort them by term.
  std::vector<std::uint32_t> page_places_;
  std::vector<std::uint32_t> place_starts_;
  std::vector<std::uint32_t> word_places_;
  std::vector<std::string> pages_;     // title, link, title, link, ... (UTF-8)
  std::vector<std::uint64_t> places_;  // by page number: its place
  TermCutter cutter_;                  // for the page at hand
  // Room reused from page to page by AddPageMarkup.
  std::string title_;
  PageText page_text_;
  std::string scratch_;
};

// Hands a page's text to an index piece by piece, as ScanPageText reads it
// (between the index's BeginPage and EndPage).
class SearchIndexSink final : public PageTextSink {
 public:
  explicit SearchIndexSink(SearchIndex* index) : index_(index) {}
  void Text(std::string_view piece) override { index_->AddText(piece); }
  std::size_t TextUpToMarkup(std::string_view html, std::size_t from, bool title_pending) override {
    return index_->AddTextUpToMarkup(html, from, title_pending);
  }
  void Blank() override { index_->AddBlank(); }

 private:
  SearchIndex* index_;
};

}  // namespace tarvolin
