#pragma once
// StoredNames: the names of a help file's decoded files, for mending links
// whose letter case differs from the stored name.
//
// Help files are made on Windows, where names ignore letter case, so a
// contents file may link "HTML/a.htm" to a page stored as "html/a.htm". On a
// case-sensitive file system that link leads nowhere; where exactly one
// stored name differs from the link only in letter case, the link is
// written with the stored name instead.
//
// Built once, then read-only: Resolve may be called from any thread.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvolin {

class StoredNames {
 public:
  // internal_paths: every decoded file, as the help-file reader lists them
  // ("\html\a.htm"; "/html/a.htm" serves as well), in code_page.
  StoredNames(const std::vector<std::string>& internal_paths, unsigned code_page);

  // The link as the menu writes it. A relative link whose path (the part
  // before '#' or '?') names no stored file but differs only in ASCII letter
  // case from exactly one gets that file's stored path; every other link
  // (stored, ambiguous, absolute, with a scheme) is returned unchanged.
  std::string Resolve(std::string_view link) const;

  // An internal path ("\html\a.htm" or "/html/a.htm") as a link relative to
  // the menu page ("html/a.htm").
  static std::string LinkOf(std::string_view internal_path, unsigned code_page);

 private:
  std::unordered_set<std::string> exact_;
  // Lower-cased name -> the stored name, or empty when two stored names
  // share it.
  std::unordered_map<std::string, std::string> folded_;
};

}  // namespace tarvolin
