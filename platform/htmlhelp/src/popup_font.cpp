/*
 * Turns a comma-separated font description into a LOGFONTW. The text is split into trimmed parts,
 * and a missing or unusable number falls back to a default instead of failing, so a caller gets a
 * font for whatever text it passes.
 */
#include "popup_font.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/text.h"

namespace htmlhelp {

namespace {

std::vector<std::string> Parts(std::u16string_view text) {
  std::vector<std::string> parts;
  const std::string utf8 = platform::WideToUtf8(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = utf8.find(',', start);
    // For the last part `comma` is npos, and the count is still large enough to take the rest.
    // Empty text yields one empty part, which is why parts[0] is valid for the caller.
    parts.push_back(std::string(platform::AsciiTrim(std::string_view(utf8).substr(start, comma - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

int Number(const std::string& text, int fallback) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole part must be a number: "12pt" and an empty part both give the fallback.
  return failure == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

LOGFONTW PopupLogFont(std::u16string_view text, int dpi) {
  LOGFONTW font{};
  const auto parts = Parts(text);
  const std::u16string face = platform::Utf8ToWide(parts[0]);
  // The name is cut to leave room for the closing zero, which the zeroed structure already holds.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  int points = parts.size() > 1 ? Number(parts[1], kDefaultPopupPoints) : kDefaultPopupPoints;
  if (points <= 0 || points > 400) points = kDefaultPopupPoints;
  // A negative height asks for the character height without internal leading. Adding 36, half of
  // 72, rounds to the nearest pixel: 10 points at 96 dpi give 996 / 72 = 13.
  font.lfHeight = -static_cast<LONG>((points * dpi + 36) / 72);
  const int charSet = parts.size() > 2 ? Number(parts[2], -1) : -1;
  font.lfCharSet = charSet >= 0 && charSet <= 255 ? static_cast<BYTE>(charSet) : DEFAULT_CHARSET;
  font.lfWeight = FW_NORMAL;
  if (parts.size() > 3) {
    // Words are searched for in any order and case, so "italic bold" sets both.
    const std::string flags = platform::AsciiToUpper(parts[3]);
    if (flags.find("BOLD") != std::string::npos) font.lfWeight = FW_BOLD;
    if (flags.find("ITALIC") != std::string::npos) font.lfItalic = 1;
    if (flags.find("UNDERLINE") != std::string::npos) font.lfUnderline = 1;
  }
  return font;
}

}  // namespace htmlhelp
