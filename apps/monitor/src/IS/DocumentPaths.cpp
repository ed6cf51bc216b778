// Names of saved documents and the targets of thumbnail addresses.
#include <algorithm>
#include <string>

#include "IS/InformationServer.h"
#include "platform/text.h"

namespace Watchpost::IS {
namespace {

// Changes A to Z only; other letters stay as they are, whatever the locale.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// The extension of the path's file name (from its last "."), as the system's path rules split it.
std::u16string ExtensionOf(const std::u16string& path) {
  // A dot counts only inside the last name: in "C:\a.b\scan" the dot stands before the name's
  // start, so there is no extension.
  const auto separator = path.find_last_of(u"\\/:");
  const auto name = separator == std::u16string::npos ? 0 : separator + 1;
  const auto dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < name) return {};
  return path.substr(dot);
}

// Both arguments must already be in lower case.
bool SameKind(const std::u16string& a, const std::u16string& b) {
  const auto pair = [&](const char16_t* x, const char16_t* y) { return (a == x && b == y) || (a == y && b == x); };
  return a == b || pair(u".tif", u".tiff") || pair(u".jpeg", u".jpg");
}

}  // namespace

std::u16string GetExtension(Watchpost::HTTP::ContentKind kind) {
  switch (kind) {
    case Watchpost::HTTP::ContentKind::Jpeg:
      return u".jpeg";
    case Watchpost::HTTP::ContentKind::Pdf:
      return u".pdf";
    case Watchpost::HTTP::ContentKind::Tiff:
      return u".tif";
    case Watchpost::HTTP::ContentKind::Xml:
      return u".xml";
    case Watchpost::HTTP::ContentKind::Other:
      break;
  }
  return {};
}

// The extension is appended, never substituted: "scan.v2" with ".pdf" becomes "scan.v2.pdf", while
// "scan.TIFF" with ".tif" stays and gives false.
bool FixExtension(const std::u16string& extension, std::u16string& path) {
  const std::u16string current = ExtensionOf(path);
  if (!current.empty() && SameKind(Lower(current), Lower(extension))) return false;
  path += extension;
  return true;
}

std::string ThumbnailTarget(const std::u16string& address) {
  std::u16string full = address;
  if (full.find(u"ifm") == std::u16string::npos) full += u"&ifm=1";
  const std::string text = platform::WideToAnsi(full);
  std::size_t at = std::string::npos;
  for (int slash = 0; slash < 3; ++slash) {
    at = text.find('/', at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  return text.substr(at);
}

}  // namespace Watchpost::IS
