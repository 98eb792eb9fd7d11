/*
 * Builds a flat menu from a file list: each entry with a .htm, .html or .txt extension, in any
 * letter case, becomes a child of parent, linked by its path and titled by its name.
 */
#include "menu/page_list.h"

#include <string_view>

#include "common/ascii_case.h"
#include "menu/menu_tree.h"
#include "platform/codepage.h"

namespace tarvolin {
namespace {

// A node's link is kept as a zero-terminated copy: it ends at the first NUL.
std::string ZeroTerminatedCopy(std::string_view s) {
  return std::string(s.substr(0, s.find('\0')));
}

}  // namespace

void AddPageList(MenuTree& tree, MenuNode* parent, const std::vector<std::string>& files) {
  const unsigned code_page = codepage::SystemCodePage();
  for (const std::string& file : files) {
    const std::size_t dot = codepage::FindLastDelimiter(file, ".\\:", code_page);
    // When the last delimiter found is a backslash or colon, the last dot lies before a directory
    // part, so the entry has no extension: "a.b\c" is skipped.
    if (dot == std::string::npos || file[dot] != '.') continue;
    const std::string extension = UpperAsciiText(std::string_view(file).substr(dot));
    if (extension != ".HTML" && extension != ".HTM" && extension != ".TXT") continue;

    std::string_view path = file;
    // One backslash goes first, then one slash: "\/x.htm" becomes "x.htm", but "/\x.htm" keeps its
    // backslash.
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);

    const std::size_t separator = codepage::FindLastDelimiter(path, "\\:", code_page);
    const std::string_view text =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    tree.AddChild(parent, std::string(text), ZeroTerminatedCopy(path));
  }
}

}  // namespace tarvolin
