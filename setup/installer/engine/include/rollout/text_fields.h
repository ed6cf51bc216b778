#pragma once

// Small text readers the installer's configuration texts share: quoted field lists, white space,
// and integers read as the C runtime reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rollout {

// The text without white space (blank, tab, CR, LF, VT, FF) at either end.
std::u16string_view TrimWhiteSpace(std::u16string_view text);

// The text without the double quotes at its start and the run of them at its end.
std::u16string_view StripQuotes(std::u16string_view text);

// Appends the fields of `text` cut at `separator`, where a double-quoted run keeps separators and
// white space: an opening quote stays in the field, a closing one is dropped. Each field is trimmed
// of white space, then of its leading quotes and trailing run of quotes. An empty text appends
// nothing; "a;b;" gives "a", "b" and "".
void SplitQuoted(std::u16string_view text, char16_t separator, std::vector<std::u16string>& out);

// The integer at the start of `text` as wcstol reads it: white space, a sign, then decimal digits,
// or hexadecimal digits after "0x" when `hexPrefix` is set. Nothing when there are no digits.
// Saturates at the 64-bit limits.
std::optional<std::int64_t> ReadLeadingInteger(std::u16string_view text, bool hexPrefix);

// A decimal field: the leading integer clamped to 32 bits, 0 without digits ("0x10" is 0).
int ReadDecimal(std::u16string_view text);

}  // namespace rollout
