#pragma once

// CXmlNode: one element of a command's tree. The root has no name and is never written or found.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "qel_object.h"

class CXmlNode : public CQelObject {
 public:
  CXmlNode() = default;
  ~CXmlNode() override { Clear(); }

  const char* GetRuntimeClassName() const override { return "CXmlNode"; }
  int GetCountField() const override { return static_cast<int>(m_children.size()); }

  // Appends a child in document order and returns it.
  CXmlNode* AddChild(std::unique_ptr<CXmlNode> child);
  CXmlNode* Child(std::size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
  std::size_t ChildCount() const { return m_children.size(); }
  // The next sibling, or nullptr for the last child and the root.
  CXmlNode* NextSibling() const;
  // The next element in document order (children first, then following siblings, then those of
  // the ancestors), never leaving the tree of `top`; nullptr at the end.
  CXmlNode* NextInDocumentOrder(const CXmlNode* top) const;

  // Destroys every child (without recursion, so deep trees cannot exhaust the stack), empties
  // name, attribute and text, flags 0, parent none, tag code -1.
  void Clear();

  int m_nTag = -1;
  std::string m_strName;
  std::string m_strAttr;
  std::string m_strText;
  int m_nFlags = 0;
  CXmlNode* m_pParent = nullptr;

 private:
  std::vector<std::unique_ptr<CXmlNode>> m_children;
  std::size_t m_nIndex = 0;  // position among the parent's children
};

inline constexpr int kNodeEncrypt = 0x1;
