/*
 * Compares colour names stored as bytes with wide names, and turns wide or built-in text into such
 * bytes.
 */
#include "leafwright/colour_names.h"

#include "leafwright/resources.h"
#include "leafwright/texts.h"
#include "platform/text.h"

namespace leafwright {

namespace {
constexpr UINT kShiftJis = 932;
}

bool IsColourName(std::string_view stored, std::u16string_view name) {
  if (stored.empty()) return name.empty();
  // The bytes do not say which code page they are in, so both readings are tried.
  return platform::AnsiToWide(stored, kShiftJis) == name || platform::AnsiToWide(stored) == name;
}

std::string AnsiText(std::u16string_view text) { return platform::WideToAnsi(text); }

std::string AnsiBuiltInText(int id) { return AnsiText(platform::Utf8ToWide(BuiltInText(id))); }

bool IsAutoColourName(std::string_view stored) {
  return IsColourName(stored, kJapaneseAuto) || stored == "Auto" || stored == AnsiBuiltInText(resources::kIdsAuto);
}

}  // namespace leafwright
