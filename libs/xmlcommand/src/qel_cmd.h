#pragma once

// CQelCmd: one command to a device: the request's element tree, parameters and file, the built
// request read out in pieces, and after a send the device's reply parsed into the same tree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "body_file.h"
#include "mem_xml_file.h"
#include "qel_object.h"
#include "xml_node.h"

// The form the last build gave the request body.
enum class BodyForm { None, Xml, UrlEncoded, RawFile, Multipart };

class CQelCmd : public QelObject {
 public:
  // `tagNames`: the caller's NULL-terminated table of element names (may be NULL), kept, not
  // copied.
  explicit CQelCmd(const char* const* tagNames);
  ~CQelCmd() override;

  const char* GetRuntimeClassName() const override { return "CQelCmd"; }

  // Frees the built request and file; empties path, range, error, key text, parameters and tree.
  // The user value and the tag-name table stay.
  void Reset();

  // Errors: the first one recorded in a call is kept.
  int GetError() const { return error_; }
  void ClearError() { error_ = 0; }
  void SetError(int error) {
    if (error_ == 0) error_ = error;
  }

  // Element building, under the current element. NULL for a tag code outside the table or one
  // with an empty name.
  CXmlNode* BeginElement(int tag);
  CXmlNode* EndElement();
  CXmlNode* AddElement(int tag, const char* text);
  CXmlNode* AddElementInt(int tag, int value);
  CXmlNode* AddElementHex(int tag, unsigned value, int format);

  // Search in document order; the match becomes current, else the root (and NULL).
  CXmlNode* FindFirst(int tag);
  CXmlNode* FindNext(int tag);

  // The index of the first table name equal to `name` without regard to case; -1 for none.
  int TagCodeOf(std::string_view name) const;
  const char* TagName(int tag) const;
  int TagCount() const { return tagCount_; }

  CXmlNode& Root() { return root_; }
  const CXmlNode& Root() const { return root_; }
  CXmlNode* Current() const { return current_; }
  void SetCurrent(CXmlNode* node) { current_ = node; }
  // Empties the tree; the root becomes current.
  void ClearTree();
  bool HasElements() const { return root_.ChildCount() != 0; }

  // Request bodies (request_body.cpp).
  void AddParam(const char* name, const char* value);
  void SetFilePath(const char* path);
  void SetFileRange(unsigned offset, unsigned length);
  bool BuildRequest();
  bool BuildXml();
  bool BuildUsbRequest(int method, const char* path, bool withEscape);
  unsigned GetRequestLength() const;
  bool ReadRequest(void* buffer, unsigned size, unsigned* bytesRead);
  void FreeBuffers();
  // The content type code the built form is sent with.
  int RequestContentType() const;
  // The parameters URL-encoded ("a=1&b=x+y"), for queries and form bodies.
  std::string UrlEncodedParams() const;
  BodyForm BuiltForm() const { return form_; }
  // The built XML document written again with every marked text as "***", for the trace log.
  std::string MaskedXmlDocument() const;

  // Replies (xml_reply_reader.cpp): replaces the tree with the parsed bytes.
  bool ParseResponse(std::string_view bytes);

  const std::string& KeyText() const { return key_; }
  void SetKeyText(std::string key) { key_ = std::move(key); }

  int userValue_ = 0;

 private:
  CXmlNode* NewElement(int tag, std::string text);
  BodyForm ChooseForm() const;
  void BuildForm(BodyForm form);
  void OpenBodyFile();
  void BuildMultipart();

  const char* const* tagNames_;
  int tagCount_ = 0;
  std::unique_ptr<CMemXmlFile> body_;
  std::unique_ptr<CMemXmlFile> closing_;
  xwire::BodyFile file_;
  std::string filePath_;
  std::uint32_t fileOffset_ = 0;
  std::uint32_t fileLength_ = 0;
  std::uint32_t fileRemaining_ = 0;  // while the file is open: its bytes not yet read
  std::string key_;
  std::vector<std::string> paramNames_;
  std::vector<std::string> paramValues_;
  CXmlNode root_;
  CXmlNode* current_ = nullptr;
  int error_ = 0;
  BodyForm form_ = BodyForm::None;
  int fileContentType_ = 0;
};
