#pragma once
// SitemapScanner: reads the text of a sitemap file (the contents file .hhc,
// or the keyword index .hhk) into a list of items that nest as the text's
// lists nest.
//
// A forgiving single-pass scanner: it never reports an error; whatever the
// text holds yields the items that its rules produce. It looks only at a few
// tags (list starts "<UL", list ends "</UL", list items "<LI", and the PARAM
// tags of an item's object) and skips everything else. Lists nest as they do
// in HTML: each list start opens a list inside the current one, whose items
// become children of the item that stands last in the enclosing list (or of
// the enclosing list's own parent when it has no item yet); each list end
// returns to the enclosing list. Each item takes its name and link from its
// own object.
//
// One scanner scans one text once; the text must outlive it. Not thread
// safe.
//
// Positions are 1-based and 32-bit, so a text is scanned up to 2 GiB less a
// few bytes; anything beyond that is ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

class MenuTree;
class MenuNode;
class StoredNames;

// One PARAM of an item's object: its name attribute and its value, each
// trimmed of blanks.
struct SitemapParam {
  std::string name;
  std::string value;
};

// One list item of a sitemap.
struct SitemapItem {
  // The index of the enclosing item in the scan's list, or -1 for an item
  // at the top (under the root).
  std::int32_t parent = -1;
  // The object's first "Name" and first "Local" parameter; the link ends at
  // its first NUL.
  std::string name;
  std::string local;
  // Every parameter of the object in text order, when the scan keeps them.
  std::vector<SitemapParam> params;
};

class SitemapScanner {
 public:
  // keep_params: also keep every parameter of each item (the keyword index
  // needs them; the contents do not).
  explicit SitemapScanner(std::string_view text, bool keep_params = false);

  // Scans the whole text and hands each item to add, in text order, so that
  // each item's parent has been handed over before it. Items are numbered
  // from 0 in that order. The item may be moved from.
  void Scan(const std::function<void(SitemapItem& item)>& add);
  // The items as a list.
  std::vector<SitemapItem> Scan();

 private:
  // The list tags, each recognised only when the text reaches one character
  // beyond its letters (room for the closing '>').
  enum class ListTag { kNone, kListStart, kListItem, kListEnd };

  ListTag ListTagAt(std::int64_t p) const;
  std::string_view ReadQuoted();
  bool ReadParam(std::string_view& name, std::string_view& value);
  bool ReadObject(SitemapItem& item);

  std::string_view text_;
  bool keep_params_;
  std::int32_t pos_ = 1;
  std::int32_t size_ = 0;
  // The first '"' at or after a 0-based offset, or npos. Every search
  // starts at or after the one before (the scan moves forward, and each
  // value's closing quote is found after its opening one), so remembering
  // the last answer of each kind keeps text with unmatched quotes from
  // costing a rescan per value.
  struct QuoteSearch {
    std::size_t from = 0;
    std::size_t found = std::string_view::npos;
    bool done = false;
  };
  std::size_t QuoteFrom(QuoteSearch& search, std::size_t from) const;
  QuoteSearch opening_;
  QuoteSearch closing_;
};

// Scans a contents text and adds its items to tree below parent (the root),
// each as a node with the item's name and link. No node is ever added
// outside parent. With names, each link is written as names resolves it.
void AddSitemapTree(std::string_view text, MenuTree& tree, MenuNode* parent,
                    const StoredNames* names = nullptr);

}  // namespace tarvolin
