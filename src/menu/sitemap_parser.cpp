#include "menu/sitemap_parser.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "common/blank_text.h"
#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "platform/codepage.h"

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

// Upper-cases ASCII letters only; every other byte stays as it is.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// True when the characters after position p, upper-cased, spell keyword.
// Near the end of the text there are fewer of them, and then no match.
bool FollowedBy(std::string_view text, std::int64_t p, std::string_view keyword) {
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const int c = CharAt(text, p + 1 + static_cast<std::int64_t>(i));
    if (c == kNoChar || AsciiUpper(static_cast<char>(c)) != keyword[i]) return false;
  }
  return true;
}

// A node's link is kept as a zero-terminated copy: it ends at the first NUL.
std::string ZeroTerminatedCopy(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

}  // namespace

SitemapParser::SitemapParser(std::string text, MenuTree& tree)
    : text_(std::move(text)), tree_(tree) {
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  size_ = static_cast<std::int32_t>(text_.size());
  for (std::size_t i = text_.find('"'); i != std::string::npos; i = text_.find('"', i + 1))
    quotes_.push_back(static_cast<std::int32_t>(i));
}

bool SitemapParser::IsList() {
  if (std::int64_t{pos_} + 3 > size_ || !FollowedBy(text_, pos_, "UL")) return false;
  new_level_ = true;
  in_item_ = false;
  pos_ += 2;
  return true;
}

bool SitemapParser::IsListItem() {
  if (std::int64_t{pos_} + 3 > size_ || !FollowedBy(text_, pos_, "LI")) return false;
  in_item_ = true;
  pos_ += 2;
  return true;
}

bool SitemapParser::IsEndList() {
  if (std::int64_t{pos_} + 4 > size_ || !FollowedBy(text_, pos_, "/UL")) return false;
  new_level_ = false;
  pos_ += 3;
  return true;
}

std::string SitemapParser::ReadQuoted() {
  // The first quote at or after pos_, then the first one after it.
  auto open = std::lower_bound(quotes_.begin(), quotes_.end(), pos_ - 1);
  if (open == quotes_.end()) return {};
  auto close = std::next(open);
  if (close == quotes_.end()) return {};
  const std::string_view inside =
      std::string_view(text_).substr(static_cast<std::size_t>(*open) + 1,
                                     static_cast<std::size_t>(*close - *open - 1));
  pos_ = *close + 1;  // on the closing quote
  return std::string(TrimBlanks(inside));
}

bool SitemapParser::ReadParam(std::string& name, std::string& value) {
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

bool SitemapParser::ReadObject(std::string& item_name, std::string& item_link) {
  std::string param_name;
  std::string param_value;
  bool result = false;
  do {
    if (CharAt(text_, pos_) == '<' && ReadParam(param_name, param_value)) {
      const std::string key = AsciiUpper(param_name);
      if (key == "NAME") {
        item_name = param_value;
      } else if (key == "LOCAL") {
        item_link = param_value;
      }
      if (!item_name.empty() && !item_link.empty()) result = true;
    }
    if (FollowedBy(text_, pos_, "</OBJECT>")) result = true;
    ++pos_;
  } while (!result && pos_ <= size_);
  return result;
}

void SitemapParser::BuildLevel(MenuNode* parent) {
  // One flat loop instead of one nested call per list level: a nested call
  // never returns before the end of the text, so it only ever replaces the
  // state of its caller. Keeping that state here yields the same tree for
  // any depth without growing the stack.
  MenuNode* current_parent = parent;
  MenuNode* last_item = nullptr;
  std::string item_name;
  std::string item_link;
  while (pos_ <= size_) {
    if (CharAt(text_, pos_) == '<') {
      if (IsList()) {
        new_level_ = false;
        // A list start descends under the item just added; without one it
        // is ignored. The new level starts with no item and no name.
        if (last_item != nullptr) {
          current_parent = last_item;
          last_item = nullptr;
          item_name.clear();
        }
      } else if (IsListItem()) {
        if (ReadObject(item_name, item_link)) {
          // Step back so that the advance below resumes at the last position
          // ReadObject examined.
          pos_ -= 2;
          last_item = tree_.AddChild(current_parent, item_name, ZeroTerminatedCopy(item_link));
          in_item_ = false;
          item_link.clear();  // the name carries over to the next item
        }
      } else if (IsEndList()) {
        if (current_parent->Parent() != nullptr) current_parent = current_parent->Parent();
      }
    }
    ++pos_;
  }
}

void SitemapParser::AddFileList(MenuNode* parent, const std::vector<std::string>& files) {
  const unsigned code_page = codepage::SystemCodePage();
  for (const std::string& file : files) {
    // The extension runs from the last '.' to the end unless a backslash or
    // colon follows it; a forward slash does not end the search.
    const std::size_t dot = codepage::FindLastDelimiter(file, ".\\:", code_page);
    if (dot == std::string::npos || file[dot] != '.') continue;
    const std::string extension = AsciiUpper(std::string_view(file).substr(dot));
    if (extension != ".HTML" && extension != ".HTM" && extension != ".TXT") continue;

    std::string_view path = file;
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);

    const std::size_t separator = codepage::FindLastDelimiter(path, "\\:", code_page);
    const std::string_view text = separator == std::string_view::npos ? path : path.substr(separator + 1);
    tree_.AddChild(parent, std::string(text), ZeroTerminatedCopy(path));
  }
}

std::string SitemapParser::RenderPage() const {
  return RenderMenuPage(tree_, codepage::SystemCodePage());
}

}  // namespace tarvolin
