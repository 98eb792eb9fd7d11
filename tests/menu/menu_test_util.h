#pragma once
// Helpers shared by the menu tests: a compact text form of a menu tree.

#include <string>

#include "menu/menu_tree.h"

namespace tarvolin::test {

// The children of node as "text=link" items separated by commas, each
// followed by its own children in braces: "Intro=intro.htm{Sub=sub.htm}".
inline std::string Dump(const MenuNode& node) {
  std::string out;
  for (const auto& child : node.Children()) {
    if (!out.empty()) out += ',';
    out += child->Text() + "=" + child->Data();
    if (!child->Children().empty()) out += "{" + Dump(*child) + "}";
  }
  return out;
}

}  // namespace tarvolin::test
