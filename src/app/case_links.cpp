/*
 * Finds page links that differ only in letter case from the stored names and makes symbolic links
 * for them. The constructor builds a map from each stored folder's path to the names directly in
 * it, each marked as file or folder. AddPage pulls the href and src values out with PageLinks, and
 * AddLink resolves each one against the page's folder, walking the map level by level. Where a
 * level matches only in letter case, AddLink records a CaseLink. Make then creates the recorded
 * links below a base folder, reading nothing but what the AddPage calls gathered.
 */
#include "app/case_links.h"

#include <filesystem>
#include <system_error>

#include "container/directory.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Lowers ASCII letters only; bytes above 127, such as double-byte lead bytes, stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text at `at` starts with the lower-case word.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
  // Only the text is folded, so the word must be given in lower case; "HREF" and "Href" both match
  // "href".
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two hex digits must follow the '%': "a%20b" gives "a b", while "%zz", or a '%' too near the
    // end, stays as written.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The names of a stored path, after its leading backslash.
std::vector<std::string> StoredNames(std::string_view path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  // Empty names from leading or doubled backslashes are dropped, so "\html\\a.htm" gives {"html",
  // "a.htm"}.
  while (from <= path.size()) {
    const std::size_t end = path.find('\\', from);
    const std::string_view name = path.substr(from, end - from);
    if (!name.empty()) names.emplace_back(name);
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return names;
}

}  // namespace

std::vector<std::string_view> PageLinks(std::string_view text) {
  std::vector<std::string_view> links;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t after;
    // The attribute names are matched anywhere, script and body text included; a match counts only
    // after a blank and when '=' follows. `<a href="x.htm">` gives "x.htm".
    if (WordAt(text, at, "href"))
      after = at + 4;
    else if (WordAt(text, at, "src"))
      after = at + 3;
    else
      continue;
    // An attribute name stands after a blank; "data-src" or "hrefs" are none.
    if (at == 0 || !Blank(text[at - 1])) continue;
    std::size_t i = after;
    while (i < text.size() && Blank(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && Blank(text[i])) ++i;
    // Blanks after '=' running to the end leave no value, and none can follow, so the scan ends.
    if (i >= text.size()) break;
    std::size_t end;
    if (text[i] == '"' || text[i] == '\'') {
      end = text.find(text[i], i + 1);
      // An unclosed quote ends the scan, because the rest holds no complete value.
      if (end == std::string_view::npos) break;
      ++i;
    } else {
      end = i;
      while (end < text.size() && !Blank(text[end]) && text[end] != '>') ++end;
    }
    links.push_back(text.substr(i, end - i));
    // Scanning resumes at the value's end; the loop's increment steps past a closing quote.
    at = end;
  }
  return links;
}

CaseLinks::CaseLinks(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::vector<std::string> names = StoredNames(file);
    // A stored path with an empty list, ".", "..", a slash or a NUL in any name is skipped whole,
    // so no link can be aimed at or made through such a name.
    bool usable = !names.empty();
    for (const std::string& name : names)
      usable = usable && name != "." && name != ".." &&
               name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (!usable) continue;
    std::string folder;
    // Each level is entered in its parent's list once per kind: "\html\a.htm" adds {html, folder}
    // under "" and {a.htm, file} under "html".
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool is_folder = i + 1 < names.size();
      std::vector<Entry>& entries = folders_[folder];
      bool known = false;
      for (const Entry& entry : entries)
        known = known || (entry.name == names[i] && entry.is_folder == is_folder);
      if (!known) entries.push_back({names[i], is_folder});
      folder = Join(folder, names[i]);
    }
  }
}

void CaseLinks::AddPage(const std::string& page, std::string_view text) {
  std::vector<std::string> names = StoredNames(page);
  if (names.empty()) return;
  // The last name is the page itself; the rest, joined with '/', is its folder.
  names.pop_back();
  std::string folder;
  for (const std::string& name : names) folder = Join(folder, name);
  for (const std::string_view link : PageLinks(text)) AddLink(folder, link);
}

void CaseLinks::AddLink(const std::string& page_folder, std::string_view link) {
  // Query and fragment are cut first, so "a.htm#top" names a.htm.
  link = link.substr(0, link.find_first_of("#?"));
  while (!link.empty() && Blank(link.front())) link.remove_prefix(1);
  while (!link.empty() && Blank(link.back())) link.remove_suffix(1);
  if (link.empty() || link.front() == '/' || link.front() == '\\') return;
  // A scheme ("http:", "mk:@MSITStore:", "javascript:") before any folder.
  const std::size_t colon = link.find(':');
  // A colon before the first slash or backslash marks a scheme; with no separator at all,
  // find_first_of gives npos and any colon counts.
  if (colon != std::string_view::npos && colon < link.find_first_of("/\\")) return;
  std::string path = PercentDecoded(link);
  // Decoding comes after the scheme test; a "%00" that decodes to NUL drops the link.
  if (path.find('\0') != std::string::npos) return;
  // The names from the base folder: the page's folder, then the link's.
  std::vector<std::string> names;
  for (std::string_view rest = page_folder; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    names.emplace_back(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  std::size_t from = 0;
  // Both separators split the path. "." and empty names are skipped, and ".." removes a level;
  // from folder "html", "../img/A.gif" gives {"img", "A.gif"}.
  while (from <= path.size()) {
    const std::size_t end = path.find_first_of("/\\", from);
    const std::string name = path.substr(from, end - from);
    if (name == "..") {
      if (names.empty()) return;  // above the base folder
      names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (names.empty()) return;
  // Down the stored folders: a name stored as it is is followed; one that
  // differs only in letter case from exactly one stored name of its kind
  // needs a link to it. The links count only when the path ends on a file.
  std::vector<CaseLink> needed;
  std::string folder;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool want_folder = i + 1 < names.size();
    const auto entries = folders_.find(folder);
    // A level that is not a stored folder ends the walk with nothing added.
    if (entries == folders_.end()) return;
    const Entry* same = nullptr;
    const Entry* folded = nullptr;
    std::size_t folded_count = 0;
    for (const Entry& entry : entries->second) {
      if (entry.is_folder != want_folder) continue;
      if (entry.name == names[i]) same = &entry;
      if (EqualsFolded(entry.name, names[i])) {
        folded = &entry;
        ++folded_count;
      }
    }
    if (same == nullptr) {
      // No case-folded match, or several, leaves no single target, so nothing is made.
      if (folded_count != 1) return;
      // A name stored as the other kind takes the place the link needs.
      for (const Entry& entry : entries->second)
        if (entry.name == names[i]) return;
      // The target is a sibling's bare name, which keeps the symbolic link relative to its folder.
      needed.push_back({folder, names[i], folded->name});
      // The walk goes on through the stored spelling, so deeper levels are looked up in the folder
      // that really exists.
      same = folded;
    }
    folder = Join(folder, same->name);
  }
  // Reached only when every level resolved. Each (folder, link) is kept once; when two pages ask
  // for the same place, the first target found wins.
  for (CaseLink& link_needed : needed) {
    if (linked_.insert({link_needed.folder, link_needed.link}).second)
      links_.push_back(std::move(link_needed));
  }
}

std::size_t CaseLinks::Make(const std::string& base_folder) const {
  std::size_t made = 0;
  for (const CaseLink& link : links_) {
    // Every level down to the link's folder must be a real folder: a link
    // is never made through another link.
    fs::path folder(base_folder);
    std::error_code error;
    // symlink_status does not follow links, so a level that is itself a link counts as not real.
    bool real = fs::symlink_status(folder, error).type() == fs::file_type::directory;
    for (std::string_view rest = link.folder; real && !rest.empty();) {
      const std::size_t slash = rest.find('/');
      folder /= std::string(rest.substr(0, slash));
      real = fs::symlink_status(folder, error).type() == fs::file_type::directory;
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (!real) continue;
    const fs::path place = folder / link.link;
    // Anything at the place, a dangling link included, passes the link by.
    if (fs::symlink_status(place, error).type() != fs::file_type::not_found) continue;
    fs::create_symlink(link.target, place, error);
    // A failed creation is not counted and does not stop the rest.
    if (!error) ++made;
  }
  return made;
}

}  // namespace tarvolin
