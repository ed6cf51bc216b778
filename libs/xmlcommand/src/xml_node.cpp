/*
 * Links nodes into a tree where each parent owns its children, and walks or destroys that tree
 * without recursion.
 */
#include "xml_node.h"

CXmlNode* CXmlNode::AddChild(std::unique_ptr<CXmlNode> child) {
  child->parent_ = this;
  // Taken before the push, so it equals the child's final position, which NextSibling relies on.
  child->index_ = children_.size();
  children_.push_back(std::move(child));
  return children_.back().get();
}

CXmlNode* CXmlNode::NextSibling() const {
  if (!parent_) return nullptr;
  return parent_->Child(index_ + 1);
}

CXmlNode* CXmlNode::NextInDocumentOrder(const CXmlNode* top) const {
  if (!children_.empty()) return children_.front().get();
  // Climbs until an ancestor has a next sibling; stopping at top keeps top's own siblings out.
  for (const CXmlNode* node = this; node && node != top; node = node->parent_)
    if (CXmlNode* sibling = node->NextSibling()) return sibling;
  return nullptr;
}

void CXmlNode::Clear() {
  std::vector<std::unique_ptr<CXmlNode>> pending = std::move(children_);
  children_.clear();
  while (!pending.empty()) {
    std::unique_ptr<CXmlNode> node = std::move(pending.back());
    pending.pop_back();
    // Emptied before the node dies, so its destructor's Clear finds no children.
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
  name_.clear();
  attr_.clear();
  text_.clear();
  flags_ = 0;
  parent_ = nullptr;
  tag_ = -1;
  index_ = 0;
}
