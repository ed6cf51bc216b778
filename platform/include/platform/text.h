#pragma once

// UTF-16 text and the conversions between UTF-16, UTF-8 and the ANSI code page.
//
// The ANSI code page of the A forms, narrow file texts and command lines is one process-wide
// setting (default 65001, UTF-8; 1252 and 932 selectable). Conversions go through iconv.
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

namespace platform {

// The process-wide ANSI code page. SetAnsiCodePage refuses (false) a page iconv cannot convert.
PLATFORM_API UINT GetAnsiCodePage();
PLATFORM_API bool SetAnsiCodePage(UINT codePage);

// Whole-string conversions. Invalid input becomes U+FFFD (to UTF-16, and to UTF-8 for an unpaired
// surrogate) or '?' (to another code page), as the Windows functions without strict flags do; there
// is no best-fit mapping. CP_ACP means the process-wide setting.
PLATFORM_API std::u16string Utf8ToWide(std::string_view text);
PLATFORM_API std::string WideToUtf8(std::u16string_view text);
PLATFORM_API std::u16string AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
PLATFORM_API std::string WideToAnsi(std::u16string_view text, UINT codePage = CP_ACP, bool* usedDefaultChar = nullptr);

// The Windows call shapes, for code that sizes buffers first: with a zero output size they return
// the size needed; a length of -1 means the input is NUL-terminated and the NUL is converted too.
// 0 with the last error set on failure (ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION
// with MB_ERR_INVALID_CHARS, ERROR_INVALID_PARAMETER).
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out, int outSize);
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* out, int outSize,
                                     const char* defaultChar, BOOL* usedDefaultChar);

// Appends the UTF-8 bytes of the code point `c` (at most U+10FFFF; the caller has checked it).
PLATFORM_API void AppendUtf8(std::string& out, char32_t c);

// Length of a NUL-terminated UTF-16 text (wcslen).
PLATFORM_API std::size_t WideLength(const WCHAR* text);

// The text of a fixed field of a record up to its first NUL, never past the field (a record from
// another module need not end its field with one).
template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return std::u16string(field, length);
}

// Case-insensitive comparison as the Windows profile and registry names use it (simple case
// folding of each UTF-16 unit); <0, 0, >0.
PLATFORM_API int CompareNoCase(std::u16string_view a, std::u16string_view b);
PLATFORM_API std::u16string ToUpper(std::u16string_view text);
// One UTF-16 unit as ToUpper maps it: a name folded unit by unit needs no copy of its own.
PLATFORM_API char16_t ToUpperUnit(char16_t unit);
PLATFORM_API std::u16string ToLower(std::u16string_view text);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::MultiByteToWideChar;
using platform::WideCharToMultiByte;
