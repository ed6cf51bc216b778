// A manual's description file and the XMP values of a PDF's first bytes, from outside bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rollout/manual.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string value;
  rollout::ExtractXmpValue(bytes, u"<dc:title>", u"</dc:title>", value);
  rollout::ExtractXmpValue(bytes, u"<dc:description>", u"</dc:description>", value);
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::u16string title, contents;
  int fontSize = -1;
  rollout::ParseManualDescription(text, title, contents, fontSize);
  return 0;
}
