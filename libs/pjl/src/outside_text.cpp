/*
 * Copies outside UTF-16 text, testing the limit before each read so text[limit] is never touched.
 */
#include "outside_text.h"

namespace pjlkit {

std::u16string BoundedText(const char16_t* text, std::size_t limit) {
  std::u16string out;
  if (text == nullptr) return out;
  while (out.size() < limit && text[out.size()] != 0) out.push_back(text[out.size()]);
  return out;
}

}  // namespace pjlkit
