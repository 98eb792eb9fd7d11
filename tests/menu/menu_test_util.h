#pragma once
// Helpers shared by the menu tests: a scoped code-page override and a compact
// text form of a menu tree.

#include <string>

#include "menu/menu_tree.h"
#include "platform/codepage.h"

namespace tarvolin::test {

// Sets the system code page for the life of the object, then removes the
// override again.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(unsigned code_page) { codepage::SetSystemCodePage(code_page); }
  ~ScopedCodePage() { codepage::SetSystemCodePage(0); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};

// The children of node as "text=link" items separated by commas, each
// followed by its own children in braces: "Intro=intro.htm{Sub=sub.htm}".
inline std::string Dump(const TTreeNode& node) {
  std::string out;
  for (const auto& child : node.Children()) {
    if (!out.empty()) out += ',';
    out += child->Text() + "=" + child->Data();
    if (!child->Children().empty()) out += "{" + Dump(*child) + "}";
  }
  return out;
}

}  // namespace tarvolin::test
