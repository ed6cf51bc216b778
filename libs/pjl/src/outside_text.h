#pragma once

// Texts that come from outside (document, user and cover texts, destinations) go into PJL lines
// through linetext::LineSafeUtf8 (support/linetext).
#include <string>

#include "linetext/line_safe_utf8.h"

namespace pjlkit {

using linetext::LineSafeUtf8;

// A NUL-terminated UTF-16 text of at most `limit` characters (nullptr gives an empty one).
std::u16string BoundedText(const char16_t* text, std::size_t limit);

}  // namespace pjlkit
