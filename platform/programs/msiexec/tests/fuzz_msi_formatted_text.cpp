// Formatted text from any text: it expands without crash, and text without brackets or braces
// stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fixed_scope.h"
#include "formatted_text.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const msiexec_testing::FixedScope scope;
  const std::u16string text = platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string formatted = msiexec::FormatText(text, scope);
  if (text.find_first_of(u"[{") == std::u16string::npos && formatted != text) std::abort();
  return 0;
}
