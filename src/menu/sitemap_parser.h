#pragma once
// SitemapParser: turns the text of a sitemap contents file (.hhc) into a
// menu tree, and renders that tree as the menu page.
//
// A forgiving single-pass scanner: it never reports an error; whatever the
// text holds yields the nodes that its rules produce. It looks only at a few
// tags (list starts "<UL", list ends "</UL", list items "<LI", and the PARAM
// tags of an item's object) and skips everything else. Lists nest as they do
// in HTML: each list start opens a list inside the current one, whose items
// become children of the item that stands last in the enclosing list (or of
// the enclosing list's own parent when it has no item yet); each list end
// returns to the enclosing list. Each item takes its name and link from its
// own object.
//
// One parser parses one text once. It does not own the tree, which must
// outlive it. Not thread safe; the page is rendered on the thread that may
// process window messages.
//
// Positions are 1-based and 32-bit, so a text is scanned up to 2 GiB less a
// few bytes; anything beyond that is ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvolin {

class MenuTree;
class MenuNode;

class SitemapParser {
 public:
  SitemapParser(std::string text, MenuTree& tree);

  // Parses the whole text and adds its items below parent (the root). No
  // item is ever added outside parent.
  void BuildLevel(MenuNode* parent);
  // Adds one child of parent per page in files (the flat menu used when a
  // help file has no contents file).
  void AddFileList(MenuNode* parent, const std::vector<std::string>& files);
  // The menu page: head, one script line per node in pre-order, tail.
  std::string RenderPage() const;

 private:
  // The list tags, each recognised only when the text reaches one character
  // beyond its letters (room for the closing '>').
  enum class ListTag { kNone, kListStart, kListItem, kListEnd };

  ListTag ListTagAt(std::int64_t p) const;
  std::string ReadQuoted();
  bool ReadParam(std::string& name, std::string& value);
  bool ReadObject(std::string& item_name, std::string& item_link);

  std::string text_;
  MenuTree& tree_;
  std::int32_t pos_ = 1;
  std::int32_t size_ = 0;
  // The 0-based offsets of every '"' in text_, ascending: ReadQuoted looks its
  // quotes up here, so that text with unmatched quotes costs no rescans.
  std::vector<std::int32_t> quotes_;
};

}  // namespace tarvolin
