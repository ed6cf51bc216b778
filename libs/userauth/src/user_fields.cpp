/*
 * Converts the three texts of a user record between wide and ANSI, clearing each target field
 * around the new text so that nothing of an earlier, longer one survives.
 */
#include "user_fields.h"

#include <algorithm>
#include <cstring>

#include "platform/string_table.h"
#include "platform/text.h"

namespace ugate {
namespace {

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

template <std::size_t N>
void CopyAnsi(CHAR (&field)[N], std::u16string_view text) {
  std::memset(field, 0, N);
  platform::CopyAnsiText(platform::WideToAnsi(text), field, static_cast<int>(N));
}

}  // namespace

void CopyToField(WCHAR* field, std::size_t fieldChars, std::u16string_view text) {
  if (fieldChars == 0) return;
  // One place is kept for the NUL: in a field of 4, "ABCDE" becomes "ABC", while "AB" followed by
  // a surrogate pair is cut to "AB" and two NULs.
  std::size_t length = std::min(text.size(), fieldChars - 1);
  // Never half a surrogate pair.
  if (length < text.size() && length > 0 && IsHighSurrogate(text[length - 1])) --length;
  std::copy_n(text.data(), length, field);
  std::fill(field + length, field + fieldChars, u'\0');
}

void ToAnsiRecord(const AuthenticationUserInfoW& wide, AuthenticationUserInfoA& ansi) {
  CopyAnsi(ansi.DisplayName, FieldText(wide.DisplayName));
  CopyAnsi(ansi.UserName, FieldText(wide.UserName));
  CopyAnsi(ansi.UserGroup, FieldText(wide.UserGroup));
}

void ToWideRecord(const AuthenticationUserInfoA& ansi, AuthenticationUserInfoW& wide) {
  // Clears the whole record, not just the three fields filled below.
  std::memset(&wide, 0, sizeof wide);
  CopyToField(wide.DisplayName, platform::AnsiToWide(FieldText(ansi.DisplayName)));
  CopyToField(wide.UserName, platform::AnsiToWide(FieldText(ansi.UserName)));
  CopyToField(wide.UserGroup, platform::AnsiToWide(FieldText(ansi.UserGroup)));
}

}  // namespace ugate
