#include "xml_node.h"

CXmlNode* CXmlNode::AddChild(std::unique_ptr<CXmlNode> child) {
  child->m_pParent = this;
  child->m_nIndex = m_children.size();
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

CXmlNode* CXmlNode::NextSibling() const {
  if (!m_pParent) return nullptr;
  return m_pParent->Child(m_nIndex + 1);
}

CXmlNode* CXmlNode::NextInDocumentOrder(const CXmlNode* top) const {
  if (!m_children.empty()) return m_children.front().get();
  for (const CXmlNode* node = this; node && node != top; node = node->m_pParent)
    if (CXmlNode* sibling = node->NextSibling()) return sibling;
  return nullptr;
}

void CXmlNode::Clear() {
  std::vector<std::unique_ptr<CXmlNode>> pending = std::move(m_children);
  m_children.clear();
  while (!pending.empty()) {
    std::unique_ptr<CXmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->m_children) pending.push_back(std::move(child));
    node->m_children.clear();
  }
  m_strName.clear();
  m_strAttr.clear();
  m_strText.clear();
  m_nFlags = 0;
  m_pParent = nullptr;
  m_nTag = -1;
  m_nIndex = 0;
}
