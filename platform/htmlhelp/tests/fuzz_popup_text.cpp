// The popup text reader on any bytes: it reads or refuses, never both.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "popup_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const htmlhelp::PopupTexts texts =
      htmlhelp::ParsePopupText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!texts.error.empty() && !texts.topics.empty()) std::abort();
  return 0;
}
