#pragma once

// Narrow texts of protocols, file formats and names where only ASCII letters have a case and only
// ASCII blanks are trimmed; every other byte (a UTF-8 or ANSI multi-byte character's included)
// stays as it is. Independent of the C locale.
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// Space and tab, the blanks of header and PJL lines.
inline constexpr std::string_view kAsciiBlanks = " \t";

// `text` without the `blanks` at its start and end.
PLATFORM_API std::string_view AsciiTrim(std::string_view text, std::string_view blanks = kAsciiBlanks);

PLATFORM_API std::string AsciiToLower(std::string_view text);
PLATFORM_API std::string AsciiToUpper(std::string_view text);

PLATFORM_API bool AsciiEqualsNoCase(std::string_view a, std::string_view b);
PLATFORM_API bool AsciiStartsWithNoCase(std::string_view text, std::string_view prefix);

// Whether `text` holds an ASCII control character (0x00 to 0x1F, 0x7F): one that would end or
// split a protocol line (a request line, a header) it is written into.
PLATFORM_API bool AsciiHasControl(std::string_view text);

// `text` with each ASCII control character replaced by `replacement`: a name from outside written
// into a line-based log cannot end its line or start a forged one.
PLATFORM_API std::string AsciiReplaceControl(std::string_view text, char replacement = '?');

}  // namespace platform
