#pragma once

// Texts that come from outside (document, user and cover texts, destinations) go into PJL lines
// as UTF-8. Control characters would end or break a line and a double quote would end a quoted
// value, so each becomes a blank or an apostrophe.
#include <string>
#include <string_view>

namespace pjlkit {

std::string LineSafeUtf8(std::u16string_view text);

// A NUL-terminated UTF-16 text of at most `limit` characters (nullptr gives an empty one).
std::u16string BoundedText(const char16_t* text, std::size_t limit);

}  // namespace pjlkit
