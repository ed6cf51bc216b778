#pragma once

// Copying texts into the fixed fields of the user records: a text longer than its field is cut
// at a character boundary so that the field always ends in a NUL and nothing is written past it.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate {

void CopyToField(WCHAR* field, std::size_t fieldChars, std::u16string_view text);
template <std::size_t N>
void CopyToField(WCHAR (&field)[N], std::u16string_view text) {
  CopyToField(field, N, text);
}

// The text of a field up to its first NUL (or its end).
template <std::size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != u'\0') ++length;
  return {field, length};
}
template <std::size_t N>
std::string_view FieldText(const CHAR (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return {field, length};
}

// The record in the ANSI code page, and back.
void ToAnsiRecord(const AuthenticationUserInfoW& wide, AuthenticationUserInfoA& ansi);
void ToWideRecord(const AuthenticationUserInfoA& ansi, AuthenticationUserInfoW& wide);

}  // namespace ugate
