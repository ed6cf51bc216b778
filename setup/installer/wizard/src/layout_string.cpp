/*
 * Turns resource strings of comma-separated numbers into four integers and a window size.
 * LoadLayoutString fetches the text, trying the language library first, ParseLayoutString splits
 * it, and MainWindowSize takes the values as left, top, right and bottom.
 */
#include "rollout_ui/layout_string.h"

#include <algorithm>
#include <array>

#include "platform/string_table.h"

namespace rollout {
namespace {

// The integer at the start of `text` after blanks, as the C library reads it: 0 without digits.
int LeadingInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Clamping after each digit keeps value * 10 inside long long however many digits follow, so a
    // huge number ends at 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - u'0'), 0x7FFFFFFF);
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::array<int, 4> ParseLayoutString(std::u16string_view text) {
  std::array<int, 4> values{};
  values[0] = LeadingInteger(text);
  std::size_t at = 0;
  for (int field = 1; field < 4; ++field) {
    at = text.find(u',', at);
    // Fields with no comma before them stay 0: "10,20" gives 10, 20, 0, 0.
    if (at == std::u16string_view::npos) break;
    ++at;
    values[field] = LeadingInteger(text.substr(at));
  }
  return values;
}

std::optional<std::u16string> LoadLayoutString(HMODULE languageLibrary, UINT id) {
  std::u16string text;
  if (languageLibrary != nullptr && platform::LoadModuleString(languageLibrary, id, text)) return text;
  if (platform::LoadModuleString(nullptr, id, text)) return text;
  return std::nullopt;
}

WindowSize MainWindowSize(std::u16string_view text, WindowSize screen) {
  const auto v = ParseLayoutString(text);
  // "10,20,810,620" gives 800 by 600, cut to 640 by 480 on a screen of that size.
  return {std::min(v[2] - v[0], screen.width), std::min(v[3] - v[1], screen.height)};
}

}  // namespace rollout
