// The request bodies of a command: the XML document, the URL-encoded form, the raw file and the
// multipart form, built into the body buffer, the body file and the closing buffer, and read out
// in pieces.
#include <algorithm>
#include <new>

#include "content_types.h"
#include "http_xml_app.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "qel_cmd.h"
#include "xml_tree_writer.h"
#include "xwire_error.h"

namespace {

constexpr char kModule[] = "QelCmd";

void WriteDelimiter(CMemXmlFile& out) {
  out.Write("--");
  out.Write(xwire::kMultipartBoundary);
  out.Write("\r\n");
}

// Names and values go into the form without escaping, so one that would end its header line (a
// quote, a line break) or its part (the boundary) is refused: it cannot be sent as given.
void RequireFormText(std::string_view name, std::string_view value) {
  if (name.find('"') != std::string_view::npos || platform::AsciiHasControl(name))
    throw xwire::Failure(ERROR_INVALID_PARAMETER, "a form name holds a quote or a control character");
  // A value stands in the body of its part, after the blank line, so line breaks in it are
  // harmless to the form and only the boundary is looked for.
  if (value.find(xwire::kMultipartBoundary) != std::string_view::npos)
    throw xwire::Failure(ERROR_INVALID_PARAMETER, "a form value holds the multipart boundary");
}

void WriteDisposition(CMemXmlFile& out, std::string_view name) {
  out.Write("Content-Disposition: form-data; name=\"");
  out.Write(name);
  out.Write("\"\r\n");
}

}  // namespace

// Names and values are two lists matched by index, so they must grow together. NULL becomes an
// empty text, and a repeated name is kept as a further parameter.
void CQelCmd::AddParam(const char* name, const char* value) {
  paramNames_.emplace_back(name ? name : "");
  paramValues_.emplace_back(value ? value : "");
}

// NULL or an empty path leaves the earlier one in place; only Reset removes it.
void CQelCmd::SetFilePath(const char* path) {
  if (path && *path) filePath_ = path;
}

// A 0 means "leave as it is", so setting only the length keeps an earlier offset. Reset brings
// both back to 0.
void CQelCmd::SetFileRange(unsigned offset, unsigned length) {
  if (offset != 0) fileOffset_ = offset;
  if (length != 0) fileLength_ = length;
}

// Frees only what a build produced. Parameters, tree, path and range stay, so the command can be
// built again, and form_ still names the last form.
void CQelCmd::FreeBuffers() {
  body_.reset();
  closing_.reset();
  file_.Close();
  fileRemaining_ = 0;
}

// A single kind of content gets its own form: parameters UrlEncoded, elements Xml, a file RawFile.
// Any two together need Multipart. A command with nothing in it is UrlEncoded, which yields an
// empty body.
BodyForm CQelCmd::ChooseForm() const {
  const bool params = !paramNames_.empty();
  const bool elements = HasElements();
  const bool file = !filePath_.empty();
  if (!params) {
    if (elements) return file ? BodyForm::Multipart : BodyForm::Xml;
    return file ? BodyForm::RawFile : BodyForm::UrlEncoded;
  }
  if (elements || file) return BodyForm::Multipart;
  return BodyForm::UrlEncoded;
}

int CQelCmd::RequestContentType() const {
  // Worked out from the present content and not from form_, so it can be asked before the build.
  switch (ChooseForm()) {
    case BodyForm::Multipart:
      return HTTPXML_TYPE_MULTIPART;
    case BodyForm::Xml:
      return HTTPXML_TYPE_XML;
    case BodyForm::RawFile:
      return xwire::ContentTypeOfFile(filePath_);
    default:
      return HTTPXML_TYPE_FORM;
  }
}

std::string CQelCmd::UrlEncodedParams() const {
  const xwire::CodecBinding& codec = TheApp().Codec();
  xwire::TraceLog& log = TheApp().Log();
  const auto encode = [&](const std::string& text, bool& ok) -> std::string {
    try {
      return codec.URLEncode(codec.MBCSToUTF8(text));
    } catch (const xwire::CodecFailure& failure) {
      // Logged and written empty: a parameter that cannot be converted is no error.
      log.Error(kModule, __LINE__, failure.what(), xwire::kErrorBadXml, {});
      ok = false;
      return {};
    }
  };
  std::string text;
  for (std::size_t i = 0; i < paramNames_.size(); ++i) {
    bool ok = true;
    const std::string name = encode(paramNames_[i], ok);
    if (name.empty()) continue;
    if (i != 0) text += '&';
    text += name;
    text += '=';
    // A value that cannot be converted still leaves its name in the text, as "a=".
    text += encode(paramValues_[i], ok);
  }
  return text;
}

// The bytes still to send are kept apart from the range the caller set, so that building the
// same command again sends the same range.
void CQelCmd::OpenBodyFile() { fileRemaining_ = file_.Open(filePath_, fileOffset_, fileLength_); }

void CQelCmd::BuildMultipart() {
  // All parameters are checked before anything is written or opened, so a refused one leaves no
  // half-built form.
  for (std::size_t i = 0; i < paramNames_.size(); ++i) RequireFormText(paramNames_[i], paramValues_[i]);
  body_ = std::make_unique<CMemXmlFile>();
  for (std::size_t i = 0; i < paramNames_.size(); ++i) {
    WriteDelimiter(*body_);
    WriteDisposition(*body_, paramNames_[i]);
    body_->Write("\r\n");
    body_->Write(paramValues_[i]);
    body_->Write("\r\n");
  }
  if (HasElements()) {
    WriteDelimiter(*body_);
    WriteDisposition(*body_, "datafile");
    body_->Write("Content-Type: application/xml\r\n\r\n");
    xwire::WriteXmlTree(root_, key_, xwire::MarkedText::Scramble, *body_);
  }
  // The file has to be the last part: its bytes are not copied into body_ but read from the file
  // after body_ is used up. Here only the part's headers are written.
  if (!filePath_.empty()) {
    WriteDelimiter(*body_);
    WriteDisposition(*body_, "binfile");
    body_->Write("Content-Type: ");
    body_->Write(xwire::ContentTypeText(xwire::ContentTypeOfFile(filePath_)));
    body_->Write("\r\n\r\n");
    OpenBodyFile();
  }
  // The end boundary follows the file's bytes, so it cannot go into body_ and gets a buffer of its
  // own, which ReadRequest reads last.
  closing_ = std::make_unique<CMemXmlFile>();
  closing_->Write("\r\n--");
  closing_->Write(xwire::kMultipartBoundary);
  closing_->Write("--");
}

void CQelCmd::BuildForm(BodyForm form) {
  form_ = form;
  switch (form) {
    case BodyForm::Xml:
      body_ = std::make_unique<CMemXmlFile>();
      xwire::WriteXmlTree(root_, key_, xwire::MarkedText::Scramble, *body_);
      break;
    case BodyForm::UrlEncoded: {
      const std::string text = UrlEncodedParams();
      // With no text there is no body buffer at all, and the code that uses body_ has to allow for
      // NULL.
      if (!text.empty()) {
        body_ = std::make_unique<CMemXmlFile>();
        body_->Write(text);
      }
      break;
    }
    case BodyForm::RawFile:
      OpenBodyFile();
      break;
    case BodyForm::Multipart:
      BuildMultipart();
      break;
    case BodyForm::None:
      break;
  }
}

namespace {

// Runs one build step of a command: the error is cleared first, a failure is logged and recorded
// and the half-built buffers are freed.
template <class Step>
bool RunBuild(CQelCmd& command, int place, Step&& step) {
  command.ClearError();
  command.FreeBuffers();
  try {
    step();
    return true;
  } catch (const xwire::CodecFailure& failure) {
    TheApp().Log().Error(kModule, place, failure.what(), failure.Number(), {});
    command.SetError(failure.Number());
  } catch (const xwire::Failure& failure) {
    TheApp().Log().Error(kModule, place, "Build", failure.Number(), failure.what());
    command.SetError(failure.Number());
  } catch (const std::bad_alloc&) {
    command.SetError(xwire::kErrorOutOfMemory);
  } catch (...) {
    command.SetError(xwire::kErrorOther);
  }
  command.FreeBuffers();
  return false;
}

}  // namespace

bool CQelCmd::BuildRequest() {
  return RunBuild(*this, __LINE__, [&] {
    BuildForm(ChooseForm());
    if (body_) body_->Rewind();
    if (closing_) closing_->Rewind();
  });
}

bool CQelCmd::BuildXml() {
  return RunBuild(*this, __LINE__, [&] {
    BuildForm(BodyForm::Xml);
    body_->Rewind();
  });
}

// Builds a request that carries its own header lines, since no HTTP stack adds them here. A GET of
// "/a" without the escape line begins "GET /a USB"; a POST also gets a Content-Length line and a
// blank line. Only method POST takes content from the command.
bool CQelCmd::BuildUsbRequest(int method, const char* path, bool withEscape) {
  static constexpr std::string_view kEscapeLine = "\x1B%12345X\r\n";
  return RunBuild(*this, __LINE__, [&] {
    if (platform::AsciiHasControl(path))
      throw xwire::Failure(ERROR_INVALID_PARAMETER, "the path holds a control character");
    std::string header;
    if (withEscape) header += kEscapeLine;
    header += method == HTTPXML_METHOD_GET ? "GET " : "POST ";
    header += path;
    header += " USB\r\n";
    if (method == HTTPXML_METHOD_POST) {
      BuildForm(ChooseForm());
      // The body is built first because the header states its length. The length is taken before
      // the header and the closing escape line are added, so neither is counted in it.
      header += "Content-Length: " + std::to_string(GetRequestLength()) + "\r\n\r\n";
    } else {
      form_ = BodyForm::None;
    }
    // A GET, a raw file and an empty form have no body buffer so far, but the header needs one to
    // stand in front of everything.
    if (!body_) body_ = std::make_unique<CMemXmlFile>();
    body_->InsertFront(header);
    if (withEscape) {
      if (!closing_) closing_ = std::make_unique<CMemXmlFile>();
      // Goes after a multipart end boundary if there is one. Being in the closing buffer, it is
      // also sent after the bytes of a file.
      closing_->Write(kEscapeLine);
    }
    body_->Rewind();
    if (closing_) closing_->Rewind();
  });
}

// Counts what is still unread in the three sources, so the value shrinks with each ReadRequest.
// For the full length it must be asked before the first read.
unsigned CQelCmd::GetRequestLength() const {
  std::size_t length = file_.IsOpen() ? fileRemaining_ : 0;
  if (body_) length += body_->Remaining();
  if (closing_) length += closing_->Remaining();
  return static_cast<unsigned>(length);
}

// Fills the buffer from body_, then the file, then closing_, crossing from one to the next within
// a call. With 100, 50 and 20 bytes in them and a size of 120, the first call gives 100 + 20, the
// second 30 + 20 and the third 0. True with 0 bytes is the end.
bool CQelCmd::ReadRequest(void* buffer, unsigned size, unsigned* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  error_ = 0;
  if (size == 0) return true;
  char* out = static_cast<char*>(buffer);
  try {
    std::size_t copied = body_ ? body_->Read(out, size) : 0;
    if (copied < size && file_.IsOpen() && fileRemaining_ != 0) {
      // Limited to the chosen range, since the file itself may go on after it.
      const std::size_t fromFile = std::min<std::size_t>(fileRemaining_, size - copied);
      copied += file_.Read(out + copied, fromFile);
      fileRemaining_ -= static_cast<std::uint32_t>(fromFile);
    }
    if (copied < size && closing_) copied += closing_->Read(out + copied, size - copied);
    if (bytesRead) *bytesRead = static_cast<unsigned>(copied);
    return true;
  } catch (const xwire::Failure& failure) {
    TheApp().Log().Error(kModule, __LINE__, "ReadRequest", failure.Number(), failure.what());
    SetError(failure.Number());
  } catch (const std::bad_alloc&) {
    SetError(xwire::kErrorOutOfMemory);
  }
  // After a failure the rest is discarded, so the request must be built again before another
  // attempt to read it.
  FreeBuffers();
  return false;
}

// Writes the tree afresh into a local buffer, so the built body and its read position are not
// disturbed and it can be called between the build and the first read.
std::string CQelCmd::MaskedXmlDocument() const {
  CMemXmlFile masked;
  xwire::WriteXmlTree(root_, {}, xwire::MarkedText::Mask, masked);
  return std::string(masked.Bytes());
}
