#pragma once
// The menu page: a fixed head, one script line per menu node, a fixed tail.
//
// Pure functions of their arguments; they read the tree without changing it
// and may be called from any thread that the tree is not being changed on.
// RenderMenuPage calls ProcessMessages() (common/message_pump.h) once per
// node after the first, so call it on the thread whose window may repaint.

#include <string>

namespace tarvolin {

class MenuTree;

// The page text in code_page. The fixed texts are converted to code_page and
// the head declares it in a meta element; node texts and links are taken to
// be in code_page already and are escaped for the script string literals
// they stand in. Node lines list the nodes in pre-order: "d.add(index,
// parent index,"text","link");" with the first top-level node's text trimmed
// of blanks and control characters and its parent index -1. Every 2,000 node
// lines the script element is closed and a new one opened, which browsers
// compile faster than one element of all the lines.
std::string RenderMenuPage(const MenuTree& tree, unsigned code_page);

// The meta element that declares code_page's character set, for the head of a
// generated page: <meta http-equiv="Content-Type" content="text/html; charset=GBK">
std::string CharsetMetaElement(unsigned code_page);

}  // namespace tarvolin
