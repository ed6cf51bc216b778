#pragma once

// Colour names of objects. Files hold them in the writer's ANSI code page: older files carry the
// Japanese names in Shift-JIS, newer ones the names of the installation's language.
#include <string>
#include <string_view>

namespace leafwright {

// Whether the stored bytes are the name, in Shift-JIS or in this process's ANSI code page.
bool IsColourName(std::string_view stored, std::u16string_view name);

// "自動", "Auto" or the local text of "Auto".
bool IsAutoColourName(std::string_view stored);

// The text in this process's ANSI code page, as objects store their texts.
std::string AnsiText(std::u16string_view text);
// The built-in text of a string id in the ANSI code page.
std::string AnsiBuiltInText(int id);

inline constexpr std::u16string_view kJapaneseAuto = u"自動";
inline constexpr std::u16string_view kJapaneseLightBlue = u"水色";

}  // namespace leafwright
