/*
 * Replaces line-breaking characters and double quotes one for one in a UTF-16 copy, then converts
 * it; surrogates match neither test.
 */
#include "linetext/line_safe_utf8.h"

#include "platform/text.h"

namespace linetext {

std::string LineSafeUtf8(std::u16string_view text) {
  std::u16string safe(text);
  for (char16_t& c : safe) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
      c = u' ';
    else if (c == u'"')
      c = u'\'';
  }
  return platform::WideToUtf8(safe);
}

}  // namespace linetext
