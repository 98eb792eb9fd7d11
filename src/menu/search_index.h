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
#include <unordered_map>
#include <vector>

namespace tarvolin {

class SearchIndex {
 public:
  // Adds a page: its link (relative to the menu page, in the system code
  // page), its title and its text (both UTF-8).
  void AddPage(std::string_view link, std::string_view title, std::string_view text,
               unsigned link_code_page);

  std::size_t PageCount() const { return pages_.size() / 2; }

  // The script, ASCII only (other characters as \u escapes), so that it reads
  // the same in any character set:
  //   dTree.receive("search",{"pages":["title","link",...],
  //   "terms":{"word":[page delta,count,page delta,count,...],...}});
  std::string Script() const;

  // The terms of a UTF-8 text as the index cuts them, in text order
  // (repeats included).
  static std::vector<std::string> Terms(std::string_view text);

 private:
  std::vector<std::string> pages_;  // title, link, title, link, ... (UTF-8)
  struct Posting {
    std::uint32_t last_page = 0;
    std::vector<std::uint32_t> list;  // page delta, count, ...
  };
  std::unordered_map<std::string, Posting> terms_;
};

}  // namespace tarvolin
