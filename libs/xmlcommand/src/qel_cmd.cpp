#include "qel_cmd.h"

#include "http_xml_app.h"
#include "number_text.h"
#include "text_compare.h"

CQelCmd::CQelCmd(const char* const* tagNames) : m_ppTagNames(tagNames) {
  if (tagNames)
    while (tagNames[m_nTagCount]) ++m_nTagCount;
  TheApp().Log().Examine();
  Reset();
}

CQelCmd::~CQelCmd() { FreeBuffers(); }

void CQelCmd::Reset() {
  FreeBuffers();
  m_strFilePath.clear();
  m_nFileOffset = 0;
  m_nFileLength = 0;
  m_nError = 0;
  m_strKey.clear();
  m_paramNames.clear();
  m_paramValues.clear();
  ClearTree();
}

void CQelCmd::ClearTree() {
  m_root.Clear();
  m_pCurrent = &m_root;
}

const char* CQelCmd::TagName(int tag) const {
  if (tag < 0 || tag >= m_nTagCount) return nullptr;
  return m_ppTagNames[tag];
}

int CQelCmd::TagCodeOf(std::string_view name) const {
  for (int tag = 0; tag < m_nTagCount; ++tag)
    if (xwire::EqualsAnsiNoCase(m_ppTagNames[tag], name)) return tag;
  return -1;
}

CXmlNode* CQelCmd::NewElement(int tag, std::string text) {
  const char* name = TagName(tag);
  if (!name || !*name) return nullptr;
  auto node = std::make_unique<CXmlNode>();
  node->m_nTag = tag;
  node->m_strName = name;
  node->m_strText = std::move(text);
  return m_pCurrent->AddChild(std::move(node));
}

CXmlNode* CQelCmd::BeginElement(int tag) {
  CXmlNode* node = NewElement(tag, {});
  if (node) m_pCurrent = node;
  return node;
}

CXmlNode* CQelCmd::EndElement() {
  if (m_pCurrent == &m_root) return nullptr;
  CXmlNode* closed = m_pCurrent;
  m_pCurrent = closed->m_pParent ? closed->m_pParent : &m_root;
  return closed;
}

CXmlNode* CQelCmd::AddElement(int tag, const char* text) { return NewElement(tag, text ? text : ""); }

CXmlNode* CQelCmd::AddElementInt(int tag, int value) { return NewElement(tag, std::to_string(value)); }

CXmlNode* CQelCmd::AddElementHex(int tag, unsigned value, int format) {
  return NewElement(tag, xwire::FormatHexText(value, format));
}

namespace {

bool Matches(const CXmlNode& node, int tag) { return !node.m_strName.empty() && (tag == -1 || node.m_nTag == tag); }

}  // namespace

CXmlNode* CQelCmd::FindFirst(int tag) {
  for (CXmlNode* node = m_root.NextInDocumentOrder(&m_root); node; node = node->NextInDocumentOrder(&m_root)) {
    if (Matches(*node, tag)) return m_pCurrent = node;
  }
  m_pCurrent = &m_root;
  return nullptr;
}

CXmlNode* CQelCmd::FindNext(int tag) {
  if (m_pCurrent == &m_root) return nullptr;
  for (CXmlNode* node = m_pCurrent->NextInDocumentOrder(&m_root); node; node = node->NextInDocumentOrder(&m_root)) {
    if (Matches(*node, tag)) return m_pCurrent = node;
  }
  m_pCurrent = &m_root;
  return nullptr;
}
