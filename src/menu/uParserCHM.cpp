#include "menu/uParserCHM.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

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

// Removes leading and trailing bytes of code 32 or less (blanks, line breaks,
// control characters).
std::string_view TrimControls(std::string_view s) {
  auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && is_control(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_control(s.back())) s.remove_suffix(1);
  return s;
}

// A node's link is kept as a zero-terminated copy: it ends at the first NUL.
std::string ZeroTerminatedCopy(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

}  // namespace

TParserCHMTree::TParserCHMTree(std::string text, TMenuTree& tree)
    : FText(std::move(text)), FTree(tree) {
  if (FText.size() > kMaxText) FText.resize(kMaxText);
  FSize = static_cast<std::int32_t>(FText.size());
  for (std::size_t i = FText.find('"'); i != std::string::npos; i = FText.find('"', i + 1))
    FQuotes.push_back(static_cast<std::int32_t>(i));
}

bool TParserCHMTree::IsList() {
  if (std::int64_t{FPos} + 3 > FSize || !FollowedBy(FText, FPos, "UL")) return false;
  FNewLevel = true;
  FInItem = false;
  FPos += 2;
  return true;
}

bool TParserCHMTree::IsListItem() {
  if (std::int64_t{FPos} + 3 > FSize || !FollowedBy(FText, FPos, "LI")) return false;
  FInItem = true;
  FPos += 2;
  return true;
}

bool TParserCHMTree::IsEndList() {
  if (std::int64_t{FPos} + 4 > FSize || !FollowedBy(FText, FPos, "/UL")) return false;
  FNewLevel = false;
  FPos += 3;
  return true;
}

std::string TParserCHMTree::ReadQuoted() {
  // The first quote at or after FPos, then the first one after it.
  auto open = std::lower_bound(FQuotes.begin(), FQuotes.end(), FPos - 1);
  if (open == FQuotes.end()) return {};
  auto close = std::next(open);
  if (close == FQuotes.end()) return {};
  const std::string_view inside =
      std::string_view(FText).substr(static_cast<std::size_t>(*open) + 1,
                                     static_cast<std::size_t>(*close - *open - 1));
  FPos = *close + 1;  // on the closing quote
  return std::string(TrimControls(inside));
}

bool TParserCHMTree::ReadParam(std::string& name, std::string& value) {
  if (std::int64_t{FPos} + 6 > FSize || !FollowedBy(FText, FPos, "PARAM")) return false;
  FPos += 5;
  // The attribute words are found anywhere inside the tag; a quoted value is
  // skipped whole because ReadQuoted leaves the position on its closing quote.
  do {
    if (FollowedBy(FText, FPos, "NAME")) name = ReadQuoted();
    if (FollowedBy(FText, FPos, "VALUE")) value = ReadQuoted();
    ++FPos;
  } while (CharAt(FText, FPos) != '>' && FPos <= FSize);
  return true;
}

bool TParserCHMTree::ReadObject(std::string& item_name, std::string& item_link) {
  std::string param_name;
  std::string param_value;
  bool result = false;
  do {
    if (CharAt(FText, FPos) == '<' && ReadParam(param_name, param_value)) {
      const std::string key = AsciiUpper(param_name);
      if (key == "NAME") {
        item_name = param_value;
      } else if (key == "LOCAL") {
        item_link = param_value;
      }
      if (!item_name.empty() && !item_link.empty()) result = true;
    }
    if (FollowedBy(FText, FPos, "</OBJECT>")) result = true;
    ++FPos;
  } while (!result && FPos <= FSize);
  return result;
}

void TParserCHMTree::BuildLevel(TTreeNode* parent) {
  // One flat loop instead of one nested call per list level: a nested call
  // never returns before the end of the text, so it only ever replaces the
  // state of its caller. Keeping that state here yields the same tree for
  // any depth without growing the stack.
  TTreeNode* current_parent = parent;
  TTreeNode* last_item = nullptr;
  std::string item_name;
  std::string item_link;
  while (FPos <= FSize) {
    if (CharAt(FText, FPos) == '<') {
      if (IsList()) {
        FNewLevel = false;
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
          FPos -= 2;
          last_item = FTree.AddChild(current_parent, item_name, ZeroTerminatedCopy(item_link));
          FInItem = false;
          item_link.clear();  // the name carries over to the next item
        }
      } else if (IsEndList()) {
        if (current_parent->Parent() != nullptr) current_parent = current_parent->Parent();
      }
    }
    ++FPos;
  }
}

void TParserCHMTree::AddFileList(TTreeNode* parent, const std::vector<std::string>& files) {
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
    FTree.AddChild(parent, std::string(text), ZeroTerminatedCopy(path));
  }
}

std::string TParserCHMTree::RenderPage() const {
  return RenderMenuPage(FTree, codepage::SystemCodePage());
}

}  // namespace tarvolin
