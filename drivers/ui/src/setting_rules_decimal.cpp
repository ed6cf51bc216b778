/*
 * Converts between scaled integers and the decimal text of edit fields, using the user's decimal
 * separator. A value is held as an integer times a power of ten, so 150 with two decimals is 1.50.
 * Edits are first filtered up to the caret; ReadDecimalEdit parses only text from which nothing
 * had to be removed.
 */
#include "qx71xpui/setting_rules_decimal.h"

#include <limits>

#include "platform/profile.h"
#include "platform/text.h"

namespace qx71xpui {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

INT PowerOfTen(INT decimals) {
  INT power = 1;
  // Stops at nine decimals because the next power of ten would overflow a 32-bit INT.
  for (INT i = 0; i < decimals && i < 9; ++i) power *= 10;
  return power;
}

// Filters the edit's text; writes it back with the caret when the filter removed something.
BOOL FilterEdit(DecimalEdit& edit) {
  int caret = edit.selectionEnd;
  if (FilterDecimalText(edit.text, caret)) return TRUE;
  // The text got shorter, so the selection collapses to the corrected caret.
  edit.selectionStart = edit.selectionEnd = caret;
  return FALSE;
}

}  // namespace

char16_t UserDecimalSeparator() {
  WCHAR separator[8] = {};
  GetPrivateProfileStringW(u"intl", u"sDecimal", u".", separator, 8, u"win.ini");
  return separator[0] != 0 ? separator[0] : u'.';
}

std::u16string DecimalText(INT value, INT decimals) {
  const INT power = PowerOfTen(decimals);
  const std::u16string whole = platform::Utf8ToWide(std::to_string(value / power));
  std::string fraction = std::to_string(value % power);
  // With two decimals 105 has the remainder 5, which must read as 05 to give 1.05 and not 1.5.
  if (decimals == 2 && fraction.size() < 2) fraction.insert(0, 1, '0');
  return whole + UserDecimalSeparator() + platform::Utf8ToWide(fraction);
}

BOOL FilterDecimalText(std::u16string& text, int& caret) {
  const char16_t separator = UserDecimalSeparator();
  const std::size_t end = std::min<std::size_t>(caret < 0 ? 0 : static_cast<std::size_t>(caret), text.size());
  // A separator behind the caret already counts, so none is kept before it; otherwise the first
  // one is kept.
  bool keepSeparator = text.find(separator, end) == std::u16string::npos;
  std::u16string kept;
  int removed = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const char16_t c = text[i];
    if (IsDigit(c) || (c == separator && keepSeparator)) {
      if (c == separator) keepSeparator = false;
      kept += c;
    } else {
      ++removed;
    }
  }
  if (removed == 0) return TRUE;
  text = kept + text.substr(end);
  // With the caret at the end, "1a.2" becomes "1.2" and the caret moves from 4 to 3.
  caret = static_cast<int>(end) - removed;
  return FALSE;
}

BOOL ParseDecimalText(const std::u16string& text, INT* out, INT decimals) {
  if (out == nullptr) return FALSE;
  const char16_t separator = UserDecimalSeparator();
  long long value = 0;
  bool digits = false, afterSeparator = false;
  INT fractionDigits = 0;
  for (const char16_t c : text) {
    if (c == separator && !afterSeparator) {
      afterSeparator = true;
      continue;
    }
    if (!IsDigit(c)) return FALSE;
    digits = true;
    // Surplus decimals are cut off, not rounded, but they must still be digits.
    if (afterSeparator && fractionDigits >= decimals) continue;
    if (afterSeparator) ++fractionDigits;
    value = value * 10 + (c - u'0');
    // Checked after each digit, so the wider type cannot overflow on a long text.
    if (value > std::numeric_limits<INT>::max()) return FALSE;
  }
  if (!digits) return FALSE;
  // Scales up missing decimals: "1.5" with two decimals is 15 after the loop and becomes 150 here.
  for (; fractionDigits < decimals; ++fractionDigits) {
    value *= 10;
    if (value > std::numeric_limits<INT>::max()) return FALSE;
  }
  *out = static_cast<INT>(value);
  return TRUE;
}

BOOL ReadDecimalEdit(DecimalEdit& edit, INT* out, INT decimals) {
  if (edit.text.size() > kDecimalReadLimit) edit.text.resize(kDecimalReadLimit);
  // When the filter removed something, the edit holds the corrected text and `out` is left
  // untouched.
  if (!FilterEdit(edit)) return FALSE;
  return ParseDecimalText(edit.text, out, decimals);
}

BOOL CheckDecimalEdit(DecimalEdit& edit) {
  // With the caret at the start there is nothing before it to filter.
  if (edit.selectionStart == 0 || edit.selectionEnd == 0) return TRUE;
  return FilterEdit(edit);
}

}  // namespace qx71xpui
