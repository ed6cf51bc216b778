/*
 * Maps between content type codes, header texts and file extensions with one table, searched from
 * the top in each direction. The first matching row wins, so the order of the rows is part of the
 * behaviour.
 */
#include "content_types.h"

#include "platform/ascii.h"

namespace xwire {
namespace {

struct ContentTypeRow {
  int code;
  std::string_view text;
  std::string_view extension;  // empty: none
};

// A code may have several rows, and its first row gives the text that is sent: HTTPXML_TYPE_XML is
// written as application/xml, while text/xml is still recognised in a reply.
constexpr ContentTypeRow kRows[] = {
    {HTTPXML_TYPE_OCTET_STREAM, "application/octet-stream", ""},
    {HTTPXML_TYPE_XML, "application/xml", ".xml"},
    {HTTPXML_TYPE_XML, "text/xml", ".xml"},
    {HTTPXML_TYPE_HTML, "text/html", ".html"},
    {HTTPXML_TYPE_HTML, "text/html", ".htm"},
    {HTTPXML_TYPE_TEXT, "text/plain", ".txt"},
    {HTTPXML_TYPE_TIFF, "image/tiff", ".tif"},
    {HTTPXML_TYPE_TIFF, "image/tiff", ".tiff"},
    {HTTPXML_TYPE_PDF, "application/pdf", ".pdf"},
    {HTTPXML_TYPE_JPEG, "image/jpeg", ".jpeg"},
    {HTTPXML_TYPE_JPEG, "image/jpeg", ".jpg"},
    {HTTPXML_TYPE_JPEG, "image/jpeg", ".jpe"},
    {HTTPXML_TYPE_PNG, "image/png", ".png"},
    {HTTPXML_TYPE_FORM, "application/x-www-form-urlencoded", ""},
    {HTTPXML_TYPE_MULTIPART, "multipart/form-data; boundary=------Tideway", ""},
};
constexpr std::string_view kEndRowText = "application/octet-stream";

}  // namespace

std::string_view ContentTypeText(int code) {
  for (const ContentTypeRow& row : kRows)
    if (row.code == code) return row.text;
  return kEndRowText;
}

int ContentTypeOfFile(std::string_view path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos) return HTTPXML_TYPE_UNKNOWN;
  // The dot stays in, as in the table: "scan.PDF" gives ".PDF", which matches ".pdf".
  const std::string_view extension = path.substr(dot);
  if (extension.find_first_of("/\\") != std::string_view::npos) return HTTPXML_TYPE_UNKNOWN;  // a dot in a folder name
  // Rows without an extension are skipped here; they serve only the two lookups by code and by
  // text.
  for (const ContentTypeRow& row : kRows)
    if (!row.extension.empty() && platform::AsciiEqualsNoCase(row.extension, extension)) return row.code;
  return HTTPXML_TYPE_UNKNOWN;
}

int ContentTypeOfReply(std::string_view value) {
  for (const ContentTypeRow& row : kRows)
    if (platform::AsciiEqualsNoCase(row.text, value)) return row.code;
  return HTTPXML_TYPE_UNKNOWN;
}

}  // namespace xwire
