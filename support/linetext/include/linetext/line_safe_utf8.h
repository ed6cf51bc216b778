#pragma once

// Texts that come from outside (document, user and cover texts, destinations) go into the lines
// of a line protocol (PJL) as UTF-8. Control characters (C0, DEL, C1, the line and paragraph
// separators) would end or break a line and a double quote would end a quoted value, so each
// becomes a blank or an apostrophe; every other character is kept.
#include <string>
#include <string_view>

namespace linetext {

std::string LineSafeUtf8(std::u16string_view text);

}  // namespace linetext
