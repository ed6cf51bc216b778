// Conditions from any text: they evaluate or are refused, in bounded time and depth.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "condition.h"
#include "fixed_scope.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const msiexec_testing::FixedScope scope;
  const std::u16string text = platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  msiexec::EvaluateCondition(text, scope);
  return 0;
}
