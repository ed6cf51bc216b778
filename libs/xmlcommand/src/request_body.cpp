// The request bodies of a command: the XML document, the URL-encoded form, the raw file and the
// multipart form, built into the body buffer, the body file and the closing buffer, and read out
// in pieces.
#include <algorithm>
#include <new>

#include "content_types.h"
#include "http_xml_app.h"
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

void WriteDisposition(CMemXmlFile& out, std::string_view name) {
  out.Write("Content-Disposition: form-data; name=\"");
  out.Write(name);
  out.Write("\"\r\n");
}

}  // namespace

void CQelCmd::AddParam(const char* name, const char* value) {
  m_paramNames.emplace_back(name ? name : "");
  m_paramValues.emplace_back(value ? value : "");
}

void CQelCmd::SetFilePath(const char* path) {
  if (path && *path) m_strFilePath = path;
}

void CQelCmd::SetFileRange(unsigned offset, unsigned length) {
  if (offset != 0) m_nFileOffset = offset;
  if (length != 0) m_nFileLength = length;
}

void CQelCmd::FreeBuffers() {
  m_pBody.reset();
  m_pClosing.reset();
  m_file.Close();
  m_nFileRemaining = 0;
}

BodyForm CQelCmd::ChooseForm() const {
  const bool params = !m_paramNames.empty();
  const bool elements = HasElements();
  const bool file = !m_strFilePath.empty();
  if (!params) {
    if (elements) return file ? BodyForm::Multipart : BodyForm::Xml;
    return file ? BodyForm::RawFile : BodyForm::UrlEncoded;
  }
  if (elements || file) return BodyForm::Multipart;
  return BodyForm::UrlEncoded;
}

int CQelCmd::RequestContentType() const {
  switch (ChooseForm()) {
    case BodyForm::Multipart:
      return HTTPXML_TYPE_MULTIPART;
    case BodyForm::Xml:
      return HTTPXML_TYPE_XML;
    case BodyForm::RawFile:
      return xwire::ContentTypeOfFile(m_strFilePath);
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
  for (std::size_t i = 0; i < m_paramNames.size(); ++i) {
    bool ok = true;
    const std::string name = encode(m_paramNames[i], ok);
    if (name.empty()) continue;
    if (i != 0) text += '&';
    text += name;
    text += '=';
    text += encode(m_paramValues[i], ok);
  }
  return text;
}

// The bytes still to send are kept apart from the range the caller set, so that building the
// same command again sends the same range.
void CQelCmd::OpenBodyFile() { m_nFileRemaining = m_file.Open(m_strFilePath, m_nFileOffset, m_nFileLength); }

void CQelCmd::BuildMultipart() {
  m_pBody = std::make_unique<CMemXmlFile>();
  for (std::size_t i = 0; i < m_paramNames.size(); ++i) {
    WriteDelimiter(*m_pBody);
    WriteDisposition(*m_pBody, m_paramNames[i]);
    m_pBody->Write("\r\n");
    m_pBody->Write(m_paramValues[i]);
    m_pBody->Write("\r\n");
  }
  if (HasElements()) {
    WriteDelimiter(*m_pBody);
    WriteDisposition(*m_pBody, "datafile");
    m_pBody->Write("Content-Type: application/xml\r\n\r\n");
    xwire::WriteXmlTree(m_root, m_strKey, xwire::MarkedText::Scramble, *m_pBody);
  }
  if (!m_strFilePath.empty()) {
    WriteDelimiter(*m_pBody);
    WriteDisposition(*m_pBody, "binfile");
    m_pBody->Write("Content-Type: ");
    m_pBody->Write(xwire::ContentTypeText(xwire::ContentTypeOfFile(m_strFilePath)));
    m_pBody->Write("\r\n\r\n");
    OpenBodyFile();
  }
  m_pClosing = std::make_unique<CMemXmlFile>();
  m_pClosing->Write("\r\n--");
  m_pClosing->Write(xwire::kMultipartBoundary);
  m_pClosing->Write("--");
}

void CQelCmd::BuildForm(BodyForm form) {
  m_form = form;
  switch (form) {
    case BodyForm::Xml:
      m_pBody = std::make_unique<CMemXmlFile>();
      xwire::WriteXmlTree(m_root, m_strKey, xwire::MarkedText::Scramble, *m_pBody);
      break;
    case BodyForm::UrlEncoded: {
      const std::string text = UrlEncodedParams();
      if (!text.empty()) {
        m_pBody = std::make_unique<CMemXmlFile>();
        m_pBody->Write(text);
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
    if (m_pBody) m_pBody->Rewind();
    if (m_pClosing) m_pClosing->Rewind();
  });
}

bool CQelCmd::BuildXml() {
  return RunBuild(*this, __LINE__, [&] {
    BuildForm(BodyForm::Xml);
    m_pBody->Rewind();
  });
}

bool CQelCmd::BuildUsbRequest(int method, const char* path, bool withEscape) {
  static constexpr std::string_view kEscapeLine = "\x1B%12345X\r\n";
  return RunBuild(*this, __LINE__, [&] {
    std::string header;
    if (withEscape) header += kEscapeLine;
    header += method == HTTPXML_METHOD_GET ? "GET " : "POST ";
    header += path;
    header += " USB\r\n";
    if (method == HTTPXML_METHOD_POST) {
      BuildForm(ChooseForm());
      header += "Content-Length: " + std::to_string(GetRequestLength()) + "\r\n\r\n";
    } else {
      m_form = BodyForm::None;
    }
    if (!m_pBody) m_pBody = std::make_unique<CMemXmlFile>();
    m_pBody->InsertFront(header);
    if (withEscape) {
      if (!m_pClosing) m_pClosing = std::make_unique<CMemXmlFile>();
      m_pClosing->Write(kEscapeLine);
    }
    m_pBody->Rewind();
    if (m_pClosing) m_pClosing->Rewind();
  });
}

unsigned CQelCmd::GetRequestLength() const {
  std::size_t length = m_file.IsOpen() ? m_nFileRemaining : 0;
  if (m_pBody) length += m_pBody->Remaining();
  if (m_pClosing) length += m_pClosing->Remaining();
  return static_cast<unsigned>(length);
}

bool CQelCmd::ReadRequest(void* buffer, unsigned size, unsigned* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  m_nError = 0;
  if (size == 0) return true;
  char* out = static_cast<char*>(buffer);
  try {
    std::size_t copied = m_pBody ? m_pBody->Read(out, size) : 0;
    if (copied < size && m_file.IsOpen() && m_nFileRemaining != 0) {
      const std::size_t fromFile = std::min<std::size_t>(m_nFileRemaining, size - copied);
      copied += m_file.Read(out + copied, fromFile);
      m_nFileRemaining -= static_cast<std::uint32_t>(fromFile);
    }
    if (copied < size && m_pClosing) copied += m_pClosing->Read(out + copied, size - copied);
    if (bytesRead) *bytesRead = static_cast<unsigned>(copied);
    return true;
  } catch (const xwire::Failure& failure) {
    TheApp().Log().Error(kModule, __LINE__, "ReadRequest", failure.Number(), failure.what());
    SetError(failure.Number());
  } catch (const std::bad_alloc&) {
    SetError(xwire::kErrorOutOfMemory);
  }
  FreeBuffers();
  return false;
}

std::string CQelCmd::MaskedXmlDocument() const {
  CMemXmlFile masked;
  xwire::WriteXmlTree(m_root, {}, xwire::MarkedText::Mask, masked);
  return std::string(masked.Bytes());
}
