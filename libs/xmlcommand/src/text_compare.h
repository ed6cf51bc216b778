#pragma once

// Comparisons of names without regard to case.
#include <string_view>

namespace xwire {

// Texts in the ANSI code page, folded as the system folds characters, so that a multi-byte
// character's trail byte is never taken for a letter.
bool EqualsAnsiNoCase(std::string_view a, std::string_view b);
// The same for a NUL-terminated `a` (a name of the caller's table), without measuring it first:
// most names differ in their first letters.
bool EqualsAnsiNoCase(const char* a, std::string_view b);

}  // namespace xwire
