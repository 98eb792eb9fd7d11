#pragma once
// The flat menu of a help file that has no contents file: one node per page.
//
// A pure function of its arguments apart from the tree it adds to; reads the
// system code page. Not thread safe with respect to the tree.

#include <string>
#include <vector>

namespace tarvolin {

class MenuTree;
class MenuNode;

// Adds one child of parent per HTML or text page in files, in list order.
// An entry counts when its extension (from the last '.' unless a backslash or
// colon follows it; a forward slash does not end the search) is .htm, .html
// or .txt in any letter case. The link is the entry without one leading
// backslash and then one leading slash; the text is the link after its last
// backslash or colon. Backslashes that are the trail byte of a double-byte
// character of the system code page are no separators.
void AddPageList(MenuTree& tree, MenuNode* parent, const std::vector<std::string>& files);

}  // namespace tarvolin
