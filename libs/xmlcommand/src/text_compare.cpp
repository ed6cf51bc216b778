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

}  // namespace xwire
