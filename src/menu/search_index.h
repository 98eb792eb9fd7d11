#pragma once
// SearchIndex: the words of a help file's pages, written as the script
// "___search.js" that the menu page's Search tab loads.
//
// Words are runs of letters and digits in lower case (full-width letters and
// digits as ASCII ones). Chinese, Japanese and Korean text has no blanks
// between words, so such runs are kept as overlapping pairs of characters (a
// lone character stays single): a query is cut the same way, and a page
// holds the query when it holds all its pairs.
//
// Not thread safe: one thread adds pages, then writes the script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/page_text.h"
#include "menu/term_cutter.h"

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
  void BeginPage(std::string_view link, unsigned link_code_page);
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
                     unsigned link_code_page);

  std::size_t PageCount() const { return pages_.size() / 2; }

  // Frees the table that finds terms and the room kept for a page's words,
  // for when the last page was added and the script is to be written next;
  // a page added after it builds the table again.
  void ReleaseLookup();

  // The script, ASCII only (other characters as \u escapes), so that it reads
  // the same in any character set:
  //   dTree.receive("search",{"pages":["title","link",...],
  //   "terms":"\n<continued>
  //   word:postings\n<continued>
  //   ..."});
  // where <continued> stands for a backslash that ends the line inside the
  // string literal.
  // The terms are one string (a line continuation ends each of its lines in
  // the file), so that the page only parses a string literal: a word's
  // postings are found when they are asked for, by halving (the words are
  // in the order of their UTF-16 code units).
  // Each posting is page delta * 4 + weight: the page's number less that of
  // the term's page before (of 0 for the first), and how often the page
  // holds the term, 0 for once, 1 for 2-3 times, 2 for 4-7 times and 3 for
  // more. A posting is written in groups of 5 bits, low ones first, each as
  // one character: kMoreDigits[group] when more groups follow, else
  // kLastDigits[group].
  static constexpr std::string_view kLastDigits = "0123456789abcdefghijklmnopqrstuv";
  static constexpr std::string_view kMoreDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz+/";
  std::string Script() const;

  // The terms of a UTF-8 text as the index cuts them, in text order
  // (repeats included).
  static std::vector<std::string> Terms(std::string_view text);

 private:
  // Counts a term of the page at hand in the page's table; a short one
  // (at most 8 bytes) by its key. The two probe the table alike; the short
  // one, taken by most words, is kept apart from the byte comparison of
  // longer terms (one shared loop measured 3% more instructions).
  void AddPageWord(std::string_view term);
  void AddShortPageWord(std::uint64_t key, std::size_t size);
  // Keeps a term new to the page, now in page_table_[at].
  void NewPageTerm(std::size_t at);

  // The terms in an open-addressing table (a power of two in size, probed
  // linearly): one lookup per term of a page. key is TermKey(term). Answers
  // the term's slot, adding the term when it is new.
  std::size_t FindSlot(std::uint64_t key, std::string_view term);
  // Adds a term in the empty slot at `at`; answers its slot (elsewhere when
  // the table grew).
  std::size_t NewTerm(std::size_t at, std::uint64_t key, std::string_view term);
  // Places every slot in a table of `room` slots, the page's too.
  void PlaceSlots(std::size_t room);
  // Finds the page's terms in the index (adding new ones), into page_slots_
  // in the order first seen. Their slots are fetched some terms ahead of
  // use, so that the table's memory is waited for once per page rather than
  // per term.
  void LookUpPageTerms();
  // The terms' ids in the script's order.
  std::vector<std::uint32_t> SortedTerms() const;
  std::string_view Term(std::uint32_t id) const {
    return std::string_view(term_bytes_)
        .substr(term_start_[id], term_start_[id + 1] - term_start_[id]);
  }

  // A term of at most 8 bytes is its own key (its bytes, zeros after: terms
  // hold no zero bytes), compared without reading the term; a longer one is
  // keyed by its hash and compared with the term.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t id = 0;    // id + 1; 0 for an empty slot
    std::uint16_t size = 0;  // the term's size in bytes
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::string term_bytes_;                       // every term, one after the other
  std::vector<std::uint32_t> term_start_ = {0};  // by id: where it starts; then the end
  // What the index keeps of a term: most lists are short enough to stay
  // inside the string.
  struct Postings {
    std::uint32_t last_page = 0;  // the page of the last posting
    std::string list;             // page delta * 4 + weight, ... as written in the script
  };
  std::vector<Postings> terms_;  // by id
  // The page at hand's terms and how often it holds each (up to 0xFFFF),
  // in a table of its own, keyed as the index's is and probed alike: small,
  // so that a word's lookup stays in the processor's cache; the index's
  // larger table is looked up once per term of the page.
  struct PageSlot {
    std::uint64_t key = 0;
    std::uint32_t start = 0;  // a longer term's place in page_long_
    std::uint16_t size = 0;   // 0 for an empty slot
    std::uint16_t count = 0;
  };
  std::vector<PageSlot> page_table_;
  std::vector<std::uint32_t> page_used_;  // its slots in use, first seen first
  std::string page_long_;                 // the longer terms of the page
  std::vector<std::size_t> page_slots_;   // the index's slots of page_used_'s terms
  std::vector<std::string> pages_;        // title, link, title, link, ... (UTF-8)
  TermCutter cutter_;                     // for the page at hand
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
