#pragma once

// Conditions of the Windows Installer condition grammar, evaluated on a scope.
//
// Values: property names, %environment, ?component and $component (installed and action state),
// !feature and &feature, "strings" and integers. A value alone is true when it is a non-empty
// string or a non-zero integer. Comparisons = <> < <= > >=, ~ before any of them (and the
// substring operators) compares strings without case; >< (contains), << (starts with), >> (ends
// with) on strings, and on integers bitwise AND, equal high words, equal low words. Text that
// reads as an integer compares as one against an integer; a string against an integer is only
// unequal. Logic NOT AND OR XOR EQV IMP (in that order of binding) in any case, and parentheses.
#include <optional>
#include <string_view>

#include "scope.h"

namespace msiexec {

// The condition's truth; an empty condition is true; nullopt for a condition that does not
// parse (which fails the action it guards). The nesting is bounded.
std::optional<bool> EvaluateCondition(std::u16string_view condition, const Scope& scope);

// A whole text as a 32-bit integer (an optional minus and digits), as conditions and the tables'
// integer columns read it; nullopt for anything else.
std::optional<int> ParseInteger(std::u16string_view text);

}  // namespace msiexec
