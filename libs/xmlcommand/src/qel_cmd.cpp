/*
 * Builds and searches a command's element tree around one cursor, current_. BeginElement adds a
 * child under it and moves it down, EndElement moves it back up, and the AddElement calls add a
 * child without moving it. FindFirst and FindNext leave it on the match, so a search made while
 * building changes where the next element goes.
 */
#include "qel_cmd.h"

#include "http_xml_app.h"
#include "number_text.h"
#include "text_compare.h"

CQelCmd::CQelCmd(const char* const* tagNames) : tagNames_(tagNames) {
  // Without a table the count stays 0, so each tag code is out of range and no element can be
  // built.
  if (tagNames)
    while (tagNames[tagCount_]) ++tagCount_;
  TheApp().Log().Examine();
  Reset();
}

CQelCmd::~CQelCmd() { FreeBuffers(); }

void CQelCmd::Reset() {
  FreeBuffers();
  filePath_.clear();
  fileOffset_ = 0;
  fileLength_ = 0;
  error_ = 0;
  key_.clear();
  paramNames_.clear();
  paramValues_.clear();
  ClearTree();
}

void CQelCmd::ClearTree() {
  root_.Clear();
  // The old cursor may point into the nodes just cleared; the root is a member and outlives them.
  current_ = &root_;
}

const char* CQelCmd::TagName(int tag) const {
  if (tag < 0 || tag >= tagCount_) return nullptr;
  return tagNames_[tag];
}

int CQelCmd::TagCodeOf(std::string_view name) const {
  for (int tag = 0; tag < tagCount_; ++tag)
    if (xwire::EqualsAnsiNoCase(tagNames_[tag], name)) return tag;
  return -1;
}

CXmlNode* CQelCmd::NewElement(int tag, std::string text) {
  const char* name = TagName(tag);
  if (!name || !*name) return nullptr;
  auto node = std::make_unique<CXmlNode>();
  node->tag_ = tag;
  node->name_ = name;
  node->text_ = std::move(text);
  return current_->AddChild(std::move(node));
}

CXmlNode* CQelCmd::BeginElement(int tag) {
  CXmlNode* node = NewElement(tag, {});
  if (node) current_ = node;
  return node;
}

CXmlNode* CQelCmd::EndElement() {
  if (current_ == &root_) return nullptr;
  CXmlNode* closed = current_;
  current_ = closed->parent_ ? closed->parent_ : &root_;
  return closed;
}

CXmlNode* CQelCmd::AddElement(int tag, const char* text) { return NewElement(tag, text ? text : ""); }

CXmlNode* CQelCmd::AddElementInt(int tag, int value) { return NewElement(tag, std::to_string(value)); }

CXmlNode* CQelCmd::AddElementHex(int tag, unsigned value, int format) {
  return NewElement(tag, xwire::FormatHexText(value, format));
}

namespace {

// Tag -1 stands for any tag, but a node without a name never matches.
bool Matches(const CXmlNode& node, int tag) { return !node.name_.empty() && (tag == -1 || node.tag_ == tag); }

}  // namespace

CXmlNode* CQelCmd::FindFirst(int tag) {
  for (CXmlNode* node = root_.NextInDocumentOrder(&root_); node; node = node->NextInDocumentOrder(&root_)) {
    if (Matches(*node, tag)) return current_ = node;
  }
  current_ = &root_;
  return nullptr;
}

CXmlNode* CQelCmd::FindNext(int tag) {
  // A cursor on the root means there is no match to go on from, so after a failed search this
  // returns NULL until something moves the cursor.
  if (current_ == &root_) return nullptr;
  for (CXmlNode* node = current_->NextInDocumentOrder(&root_); node; node = node->NextInDocumentOrder(&root_)) {
    if (Matches(*node, tag)) return current_ = node;
  }
  current_ = &root_;
  return nullptr;
}
