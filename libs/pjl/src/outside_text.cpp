#include "outside_text.h"

#include "platform/text.h"

namespace pjlkit {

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

std::u16string BoundedText(const char16_t* text, std::size_t limit) {
  std::u16string out;
  if (text == nullptr) return out;
  while (out.size() < limit && text[out.size()] != 0) out.push_back(text[out.size()]);
  return out;
}

}  // namespace pjlkit
