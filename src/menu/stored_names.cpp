/*
 * Converts a help file's stored paths to links and mends links that differ from a stored name only
 * in ASCII letter case. The constructor fills exact_ with each path's link and folded_ with its
 * lower-cased form. Resolve checks exact_ first, then folded_.
 */
#include "menu/stored_names.h"

#include <cstdint>

#include "common/ascii_case.h"
#include "platform/codepage.h"

namespace tarvolin {
namespace {}  // namespace

// A backslash that is the trail byte of a double-byte character stays.
std::string StoredNames::LinkOf(std::string_view path, unsigned code_page) {
  std::string out;
  out.reserve(path.size());
  const bool double_byte = codepage::IsDoubleByte(code_page);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A lead byte in the last position falls through to the single-byte branch.
    if (double_byte && codepage::IsLeadByte(code_page, static_cast<std::uint8_t>(c)) &&
        i + 1 < path.size()) {
      out += c;
      out += path[++i];
    } else {
      out += c == '\\' ? '/' : c;
    }
  }
  // Only one leading slash is removed: "\html\a.htm" becomes "html/a.htm".
  if (!out.empty() && out.front() == '/') out.erase(0, 1);
  return out;
}

StoredNames::StoredNames(const std::vector<std::string>& internal_paths, unsigned code_page) {
  exact_.reserve(internal_paths.size());
  folded_.reserve(internal_paths.size());
  for (const std::string& path : internal_paths) {
    std::string link = LinkOf(path, code_page);
    auto [it, added] = folded_.emplace(LowerAsciiText(link), link);
    // A repeated identical link keeps its entry. "A.htm" and "a.htm" both fold to "a.htm", so that
    // entry is cleared as ambiguous.
    if (!added && it->second != link) it->second.clear();
    exact_.insert(std::move(link));
  }
}

std::string StoredNames::Resolve(std::string_view link) const {
  const std::size_t end = link.find_first_of("#?");
  const std::string_view path = link.substr(0, end);
  // A bare "#top" has an empty path and is returned unchanged.
  if (path.empty() || path.front() == '/' || path.front() == '\\') return std::string(link);
  // A scheme ("http:", "mk:@MSITStore:") or a drive makes the link absolute.
  if (path.find(':') != std::string_view::npos) return std::string(link);
  if (exact_.contains(std::string(path))) return std::string(link);
  const auto it = folded_.find(LowerAsciiText(path));
  if (it == folded_.end() || it->second.empty()) return std::string(link);
  std::string resolved = it->second;
  // The '#' or '?' suffix is put back: "HTML/A.htm#top" with stored "html/a.htm" gives
  // "html/a.htm#top".
  if (end != std::string_view::npos) resolved += link.substr(end);
  return resolved;
}

}  // namespace tarvolin
