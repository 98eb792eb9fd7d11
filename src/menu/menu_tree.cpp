#include "menu/menu_tree.h"

#include <utility>

namespace tarvolin {

MenuTree::~MenuTree() { Clear(); }

MenuNode* MenuTree::AddTopLevel(std::string text) {
  auto node = std::make_unique<MenuNode>();
  node->text_ = std::move(text);
  roots_.push_back(std::move(node));
  return roots_.back().get();
}

MenuNode* MenuTree::AddChild(MenuNode* parent, std::string text, std::string data) {
  auto node = std::make_unique<MenuNode>();
  node->text_ = std::move(text);
  node->data_ = std::move(data);
  parent->children_.push_back(std::move(node));
  return parent->children_.back().get();
}

void MenuTree::Clear() {
  // A contents file can nest its lists as deep as it likes; letting each node
  // destroy its children would recurse once per level and could exhaust the
  // stack. Detach the children of every node first, so that each node dies
  // with an empty child list.
  std::vector<std::unique_ptr<MenuNode>> pending = std::move(roots_);
  roots_.clear();
  while (!pending.empty()) {
    std::unique_ptr<MenuNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

}  // namespace tarvolin
