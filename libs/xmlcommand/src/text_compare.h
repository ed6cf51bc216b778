#pragma once

// Comparisons of names without regard to case.
#include <string_view>

namespace xwire {

// Texts in the ANSI code page, folded as the system folds characters, so that a multi-byte
// character's trail byte is never taken for a letter.
bool EqualsAnsiNoCase(std::string_view a, std::string_view b);

}  // namespace xwire
