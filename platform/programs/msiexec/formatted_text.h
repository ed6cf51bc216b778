#pragma once

// Formatted text as Windows Installer expands it in property values, command lines, registry
// values and shortcuts: [Property], [%ENV], [#file] and [!file] (the file's path), [$component]
// (its folder), [\x] (x itself), [~] (a NUL, the separator of multi-strings); a bracket inside a
// name is expanded first ([[NAME]] names the property NAME holds). {text} drops the whole group
// when a property it names is empty, else shows it without braces; a group naming no property
// stays as written. An unmatched bracket or brace stays as written.
#include <string>
#include <string_view>

#include "scope.h"

namespace msiexec {

std::u16string FormatText(std::u16string_view text, const Scope& scope);

}  // namespace msiexec
