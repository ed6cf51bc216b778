#pragma once

// CXmlNode: one element of a command's tree. The root has no name and is never written or found.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "qel_object.h"

class CXmlNode : public QelObject {
 public:
  CXmlNode() = default;
  ~CXmlNode() override { Clear(); }

  const char* GetRuntimeClassName() const override { return "CXmlNode"; }
  int GetCountField() const override { return static_cast<int>(children_.size()); }

  // Appends a child in document order and returns it.
  CXmlNode* AddChild(std::unique_ptr<CXmlNode> child);
  CXmlNode* Child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  std::size_t ChildCount() const { return children_.size(); }
  // The next sibling, or nullptr for the last child and the root.
  CXmlNode* NextSibling() const;
  // The next element in document order (children first, then following siblings, then those of
  // the ancestors), never leaving the tree of `top`; nullptr at the end.
  CXmlNode* NextInDocumentOrder(const CXmlNode* top) const;

  // Destroys every child (without recursion, so deep trees cannot exhaust the stack), empties
  // name, attribute and text, flags 0, parent none, tag code -1.
  void Clear();

  int tag_ = -1;
  std::string name_;
  std::string attr_;
  std::string text_;
  int flags_ = 0;
  CXmlNode* parent_ = nullptr;

 private:
  std::vector<std::unique_ptr<CXmlNode>> children_;
  std::size_t index_ = 0;  // position among the parent's children
};

inline constexpr int kNodeEncrypt = 0x1;
