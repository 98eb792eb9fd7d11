#include "menu/sitemap_scanner.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "common/ascii_case.h"
#include "common/blank_text.h"
#include "menu/menu_tree.h"
#include "menu/stored_names.h"

namespace tarvolin {
namespace {

// Longest text that 32-bit positions can scan with room for the look-ahead.
constexpr std::size_t kMaxText = std::numeric_limits<std::int32_t>::max() - 16;

constexpr int kNoChar = -1;

// The byte at 1-based position p, or kNoChar for a position outside the text:
// such a position holds no character, so every test on it fails.
int CharAt(std::string_view text, std::int64_t p) {
  if (p < 1 || p > static_cast<std::int64_t>(text.size())) return kNoChar;
  return static_cast<unsigned char>(text[static_cast<std::size_t>(p - 1)]);
}

// True when the characters after position p, upper-cased, spell keyword.
// Near the end of the text there are fewer of them, and then no match.
bool FollowedBy(std::string_view text, std::int64_t p, std::string_view keyword) {
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const int c = CharAt(text, p + 1 + static_cast<std::int64_t>(i));
    if (c == kNoChar || UpperAscii(static_cast<char>(c)) != keyword[i]) return false;
  }
  return true;
}

// True for a character that ends a tag's name: a blank, '/' or '>'.
bool EndsTagName(int c) { return c == '>' || c == '/' || (c >= 0 && c <= ' '); }

// A node's link is kept as a zero-terminated copy: it ends at the first NUL.
std::string ZeroTerminatedCopy(std::string_view s) {
  return std::string(s.substr(0, s.find('\0')));
}

}  // namespace

SitemapScanner::SitemapScanner(std::string_view text, bool keep_params)
    : text_(text.substr(0, std::min(text.size(), kMaxText))), keep_params_(keep_params) {
  size_ = static_cast<std::int32_t>(text_.size());
}

std::size_t SitemapScanner::QuoteFrom(QuoteSearch& search, std::size_t from) const {
  // The remembered answer holds for any start between its own start and the
  // quote it found (or the end, when it found none).
  if (search.done && from >= search.from && from <= search.found) return search.found;
  search = {from, text_.find('"', from), true};
  return search.found;
}

SitemapScanner::ListTag SitemapScanner::ListTagAt(std::int64_t p) const {
  if (CharAt(text_, p) != '<') return ListTag::kNone;
  if (p + 3 <= size_ && FollowedBy(text_, p, "UL")) return ListTag::kListStart;
  // A list item's tag name is "LI" alone: <LINK> in a contents file's head
  // is no item.
  if (p + 3 <= size_ && FollowedBy(text_, p, "LI") && EndsTagName(CharAt(text_, p + 3)))
    return ListTag::kListItem;
  if (p + 4 <= size_ && FollowedBy(text_, p, "/UL")) return ListTag::kListEnd;
  return ListTag::kNone;
}

std::string_view SitemapScanner::ReadQuoted() {
  // The first quote at or after pos_, then the first one after it.
  const std::size_t open = QuoteFrom(opening_, static_cast<std::size_t>(pos_ - 1));
  if (open == std::string_view::npos) return {};
  const std::size_t close = QuoteFrom(closing_, open + 1);
  if (close == std::string_view::npos) return {};
  const std::string_view inside = text_.substr(open + 1, close - open - 1);
  pos_ = static_cast<std::int32_t>(close) + 1;  // on the closing quote
  return TrimBlanks(inside);
}

bool SitemapScanner::ReadParam(std::string_view& name, std::string_view& value) {
  if (std::int64_t{pos_} + 6 > size_ || !FollowedBy(text_, pos_, "PARAM")) return false;
  pos_ += 5;
  // The attribute words are found anywhere inside the tag; a quoted value is
  // skipped whole because ReadQuoted leaves the position on its closing quote.
  do {
    if (FollowedBy(text_, pos_, "NAME")) name = ReadQuoted();
    if (FollowedBy(text_, pos_, "VALUE")) value = ReadQuoted();
    ++pos_;
  } while (CharAt(text_, pos_) != '>' && pos_ <= size_);
  return true;
}

bool SitemapScanner::ReadObject(SitemapItem& item) {
  // The object's first "Name" and first "Local" parameter, in either order;
  // a later pair (a multi-topic item) does not replace them.
  bool has_name = false;
  bool has_link = false;
  bool has_param = false;
  std::string_view param_name;
  std::string_view param_value;
  while (pos_ <= size_) {
    if (CharAt(text_, pos_) == '<') {
      if (FollowedBy(text_, pos_ - 1, "</OBJECT>")) {
        pos_ += 9;
        return true;
      }
      // An object left open ends at the next list tag, which stays for the
      // scanner. Before the first parameter list tags are passed over, so an
      // item without an object of its own takes the next one.
      if (has_param && ListTagAt(pos_) != ListTag::kNone) return true;
      if (ReadParam(param_name, param_value)) {
        has_param = true;
        if (EqualsIgnoringAsciiCase(param_name, "NAME") && !has_name) {
          item.name = param_value;
          has_name = true;
        } else if (EqualsIgnoringAsciiCase(param_name, "LOCAL") && !has_link) {
          item.local = ZeroTerminatedCopy(param_value);
          has_link = true;
        }
        if (keep_params_)
          item.params.push_back({std::string(param_name), std::string(param_value)});
      }
    }
    ++pos_;
  }
  // Cut short by the end of the text: only a whole name-and-link pair counts.
  return has_name && has_link;
}

std::vector<SitemapItem> SitemapScanner::Scan() {
  std::vector<SitemapItem> items;
  Scan([&items](SitemapItem& item) { items.push_back(std::move(item)); });
  return items;
}

void SitemapScanner::Scan(const std::function<void(SitemapItem& item)>& add) {
  // The open lists, innermost last. Each knows the item its items go under
  // and the item that stands last in it, under which a list start opens the
  // next level. The bottom entry is the level of the root itself: it holds
  // items that stand outside any list and is never closed.
  constexpr std::int32_t kNoItem = -2;
  struct OpenList {
    std::int32_t parent;
    std::int32_t last_item;
  };
  std::vector<OpenList> lists = {{-1, kNoItem}};
  std::int32_t count = 0;
  while (pos_ <= size_) {
    switch (ListTagAt(pos_)) {
      case ListTag::kListStart: {
        const OpenList& enclosing = lists.back();
        const std::int32_t under =
            enclosing.last_item != kNoItem ? enclosing.last_item : enclosing.parent;
        lists.push_back({under, kNoItem});
        pos_ += 3;
        break;
      }
      case ListTag::kListItem: {
        pos_ += 2;
        SitemapItem item;
        item.parent = lists.back().parent;
        if (ReadObject(item)) {
          lists.back().last_item = count++;
          add(item);
        }
        break;  // ReadObject stopped where the scan goes on
      }
      case ListTag::kListEnd:
        if (lists.size() > 1) lists.pop_back();
        pos_ += 4;
        break;
      case ListTag::kNone:
        ++pos_;
        break;
    }
  }
}

void AddSitemapTree(std::string_view text, MenuTree& tree, MenuNode* parent,
                    const StoredNames* names) {
  std::vector<MenuNode*> nodes;
  SitemapScanner(text).Scan([&](SitemapItem& item) {
    MenuNode* under = item.parent < 0 ? parent : nodes[static_cast<std::size_t>(item.parent)];
    std::string link = names ? names->Resolve(item.local) : std::move(item.local);
    nodes.push_back(tree.AddChild(under, std::move(item.name), std::move(link)));
  });
}

}  // namespace tarvolin
