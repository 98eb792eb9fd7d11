#pragma once
// Mends the links of decoded pages whose letter case differs from the file
// they mean. Help files are made on Windows, where names ignore letter case,
// so a page may link "icons/CopyCode.gif" to a file stored as
// "icons/copycode.gif"; on a case-sensitive file system that link leads
// nowhere. Where a name of such a link matches no stored name but exactly
// one stored name of its folder letter case aside, a relative symbolic link
// of the linked spelling is made beside the stored file or folder, pointing
// at it.
//
// Links are taken from href and src attributes of the pages (.htm, .html),
// resolved against the page's folder; links with a scheme, absolute ones and
// those that climb above the base folder are left. Every symbolic link is
// made inside a stored folder of the copy, names a stored sibling, and only
// where nothing stands yet; the names are judged by the list of stored
// files, never by what is on disk.
//
// Not thread safe: one call at a time per base folder.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvolin {

// A symbolic link to make: in the stored folder `folder` ("" for the base
// folder, "html/icons"), the name `link` pointing at the stored `target`.
struct CaseLink {
  std::string folder;
  std::string link;
  std::string target;
  friend bool operator==(const CaseLink&, const CaseLink&) = default;
};

class CaseLinks {
 public:
  // files: the stored files, as the help-file reader lists them
  // ("\html\a.htm"); their names are judged in the system code page.
  explicit CaseLinks(const std::vector<std::string>& files);

  // Adds the links that `page` (stored path, as listed) needs for its text
  // (in the system code page).
  void AddPage(const std::string& page, std::string_view text);
  // The links found so far, each once, in the order found.
  const std::vector<CaseLink>& Links() const { return links_; }

  // Makes the links below base_folder; returns how many were made. A link
  // whose place is taken is passed by.
  std::size_t Make(const std::string& base_folder) const;

 private:
  void AddLink(const std::string& page_folder, std::string_view link);
  // A stored name directly in a stored folder.
  struct Entry {
    std::string name;
    bool is_folder;
  };
  std::map<std::string, std::vector<Entry>> folders_;  // by the folder's path, "" the base folder
  std::set<std::pair<std::string, std::string>> linked_;  // (folder, link) of links_
  std::vector<CaseLink> links_;
};

// The href and src values of an HTML text, in order, as written (quotes
// removed, entities left).
std::vector<std::string_view> PageLinks(std::string_view text);

}  // namespace tarvolin
