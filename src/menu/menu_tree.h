#pragma once
// An ordered tree of named links: the contents menu before it is rendered.
//
// The tree owns its nodes; a TTreeNode pointer stays valid until the tree is
// destroyed or cleared. Children keep insertion order. Destruction and Clear
// work without recursion, so a tree of any depth can be released. Not thread
// safe.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tarvolin {

class TTreeNode {
 public:
  const std::string& Text() const { return text_; }
  // The node's link; empty for the root and for group items.
  const std::string& Data() const { return data_; }
  TTreeNode* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<TTreeNode>>& Children() const { return children_; }

 private:
  friend class TMenuTree;
  std::string text_;
  std::string data_;
  TTreeNode* parent_ = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TMenuTree {
 public:
  TMenuTree() = default;
  TMenuTree(const TMenuTree&) = delete;
  TMenuTree& operator=(const TMenuTree&) = delete;
  ~TMenuTree();

  // Adds a top-level node (no parent) and returns it.
  TTreeNode* AddTopLevel(std::string text);
  // Appends a child after the parent's existing children and returns it.
  TTreeNode* AddChild(TTreeNode* parent, std::string text, std::string data);
  // The first top-level node, or nullptr when the tree is empty.
  TTreeNode* First() const;
  std::size_t TopLevelCount() const { return roots_.size(); }
  // The top-level nodes in insertion order.
  const std::vector<std::unique_ptr<TTreeNode>>& TopLevel() const { return roots_; }
  // Removes every node.
  void Clear();

 private:
  std::vector<std::unique_ptr<TTreeNode>> roots_;
};

}  // namespace tarvolin
