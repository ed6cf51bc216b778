#include "text_compare.h"

#include "platform/ascii.h"
#include "platform/text.h"

namespace xwire {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool EqualsAnsiNoCase(std::string_view a, std::string_view b) {
  // Most names are ASCII: no conversion for them. (Every ANSI code page keeps ASCII bytes as
  // single characters except as trail bytes, which a pure-ASCII text cannot hold.)
  const bool asciiA = IsAscii(a), asciiB = IsAscii(b);
  if (asciiA && asciiB) return platform::AsciiEqualsNoCase(a, b);
  if (a == b) return true;
  return platform::CompareNoCase(platform::AnsiToWide(a), platform::AnsiToWide(b)) == 0;
}

bool EqualsAnsiNoCase(const char* a, std::string_view b) {
  // Up to the first byte outside ASCII the texts are single-byte characters in every code page.
  std::size_t i = 0;
  for (; i < b.size() && a[i] != '\0'; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return EqualsAnsiNoCase(std::string_view(a), b);
    if (x != y && (x | 0x20) != (y | 0x20)) return false;
    if (x != y && ((x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
  }
  if (i == b.size() && a[i] == '\0') return true;
  // One is longer; only a byte outside ASCII in the rest could fold differently.
  return EqualsAnsiNoCase(std::string_view(a), b);
}

}  // namespace xwire
