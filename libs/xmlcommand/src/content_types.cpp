#include "content_types.h"

#include "platform/ascii.h"

namespace xwire {
namespace {

struct ContentTypeRow {
  int code;
  std::string_view text;
  std::string_view extension;  // empty: none
};

constexpr ContentTypeRow kRows[] = {
    {1, "application/octet-stream", ""},
    {2, "application/xml", ".xml"},
    {2, "text/xml", ".xml"},
    {3, "text/html", ".html"},
    {3, "text/html", ".htm"},
    {4, "text/plain", ".txt"},
    {5, "image/tiff", ".tif"},
    {5, "image/tiff", ".tiff"},
    {6, "application/pdf", ".pdf"},
    {7, "image/jpeg", ".jpeg"},
    {7, "image/jpeg", ".jpg"},
    {7, "image/jpeg", ".jpe"},
    {8, "image/png", ".png"},
    {100, "application/x-www-form-urlencoded", ""},
    {101, "multipart/form-data; boundary=------Tideway", ""},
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
  if (dot == std::string_view::npos) return 0;
  const std::string_view extension = path.substr(dot);
  if (extension.find_first_of("/\\") != std::string_view::npos) return 0;  // a dot in a folder name
  for (const ContentTypeRow& row : kRows)
    if (!row.extension.empty() && platform::AsciiEqualsNoCase(row.extension, extension)) return row.code;
  return 0;
}

int ContentTypeOfReply(std::string_view value) {
  for (const ContentTypeRow& row : kRows)
    if (platform::AsciiEqualsNoCase(row.text, value)) return row.code;
  return 0;
}

}  // namespace xwire
