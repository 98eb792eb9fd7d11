#pragma once
// The keyword index of a help file (its .hhk sitemap) as the script
// "___keywords.js" that the menu page loads beside itself.
//
// Pure functions of their arguments; safe from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace tarvolin {

class StoredNames;

// The script for the keyword text (in code_page; empty when the help file
// has no keyword index): one call
//   dTree.receive("keywords",[
//   [parent,"keyword","see also","title","link","title","link"],
//   ...]);
// with one entry per keyword in the file's order, a sub-keyword after its
// keyword and parent the index of its keyword (-1 at the top). Every "Local"
// of an entry is kept, each with the "Name" before it as its title. Without
// one, a keyword of one page titles it with the keyword itself; a keyword of
// several pages writes ["recorded title"] instead (["..."] from
// `recorded_title` of the link, [] when it gives none), so that the page can
// show each page's own title. names resolves the links. Texts are escaped for
// the string literals and stay in code_page.
using RecordedTitle = std::function<std::string(std::string_view link)>;
std::string KeywordScript(std::string_view text, const StoredNames* names, unsigned code_page,
                          const RecordedTitle& recorded_title = {});

}  // namespace tarvolin
