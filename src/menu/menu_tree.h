#pragma once
// An ordered tree of named links: the contents menu before it is rendered.
//
// The tree owns its nodes; a MenuNode pointer stays valid until the tree is
// destroyed or cleared. Children keep insertion order. Destruction and Clear
// work without recursion, so a tree of any depth can be released. Not thread
// safe.

#include <memory>
#include <string>
#include <vector>

namespace tarvolin {

class MenuNode {
 public:
  const std::string& Text() const { return text_; }
  // The node's link; empty for the root and for group items.
  const std::string& Data() const { return data_; }
  const std::vector<std::unique_ptr<MenuNode>>& Children() const { return children_; }

 private:
  friend class MenuTree;
  std::string text_;
  std::string data_;
  std::vector<std::unique_ptr<MenuNode>> children_;
};

class MenuTree {
 public:
  MenuTree() = default;
  MenuTree(const MenuTree&) = delete;
  MenuTree& operator=(const MenuTree&) = delete;
  ~MenuTree();

  // Adds a top-level node (no parent) and returns it.
  MenuNode* AddTopLevel(std::string text);
  // Appends a child after the parent's existing children and returns it.
  MenuNode* AddChild(MenuNode* parent, std::string text, std::string data);
  // The top-level nodes in insertion order.
  const std::vector<std::unique_ptr<MenuNode>>& TopLevel() const { return roots_; }
  // Removes every node.
  void Clear();

 private:
  std::vector<std::unique_ptr<MenuNode>> roots_;
};

}  // namespace tarvolin
