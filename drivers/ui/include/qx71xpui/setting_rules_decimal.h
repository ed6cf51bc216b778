#pragma once

// Decimal values in the edits of the custom size and binding margin dialogs: a value kept as an
// integer of hundredths or tenths is shown with the user's decimal separator (WIN.INI [intl]
// "sDecimal", "." when unset; its first character), and typed text is filtered and parsed back.
// The edit is seen as its text and selection, so the page's widget only copies them in and out.
#include <cstddef>
#include <string>

#include "platform/types.h"

namespace qx71xpui {

// An edit's text and selection (the caret is the selection's end).
struct DecimalEdit {
  std::u16string text;
  int selectionStart = 0;
  int selectionEnd = 0;
};

inline constexpr std::size_t kDecimalReadLimit = 10;

char16_t UserDecimalSeparator();

// value / 10^decimals, the separator, value mod 10^decimals: two digits for two decimals, else
// one ("12.30", "4.5").
std::u16string DecimalText(INT value, INT decimals);

// Among the characters before `caret`, removes each one that is not a digit, keeping one decimal
// separator when no separator stands at or after the caret; the caret moves left with each
// removal. TRUE when nothing was removed.
BOOL FilterDecimalText(std::u16string& text, int& caret);

// Digits with at most one separator; at most `decimals` digits after it are kept and missing
// ones count as 0, so "12.3" with 2 decimals gives 1230. FALSE for any other character, for a
// text without digits and for a value beyond the integer range.
BOOL ParseDecimalText(const std::u16string& text, INT* out, INT decimals);

// The edit's first 10 characters: when the filter keeps them, parses them into `out` and answers
// whether that succeeded; else writes the filtered text back, puts the caret where the filter
// left it and answers FALSE.
BOOL ReadDecimalEdit(DecimalEdit& edit, INT* out, INT decimals);

// The same filter while the user types, applied only when neither end of the selection is at the
// start; TRUE when the text stood.
BOOL CheckDecimalEdit(DecimalEdit& edit);

}  // namespace qx71xpui
