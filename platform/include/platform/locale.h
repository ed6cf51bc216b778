#pragma once

// The user's and the system's locale as Windows programs ask for it. The user's settings come
// from HKCU "Control Panel\International" where the user set them (iCountry, iMeasure), else from
// the C library's locale of the process environment (LC_ALL, LC_xxx, LANG; compiled locales are
// found through LOCPATH as the C library finds them): the country code is the telephone prefix of
// LC_TELEPHONE, the measurement system that of LC_MEASUREMENT. The system's default language is
// HKLM "SYSTEM\CurrentControlSet\Control\Nls\Language" "Default" (four hexadecimal digits), else
// the language of LC_MESSAGES through one table of language and territory names; 0x0409 for a
// language the table does not know and for the C locale.
#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;
using LANGID = WORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;            // the country code, as the telephone prefix
inline constexpr LCTYPE LOCALE_IMEASURE = 0x000D;            // "0" metric, "1" US
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;  // the locale's own value, not the user's

namespace platform {

// GetLocaleInfo of LOCALE_USER_DEFAULT (also 0) or LOCALE_SYSTEM_DEFAULT (never the user's
// settings) for LOCALE_ICOUNTRY and LOCALE_IMEASURE: copies the value with its NUL and returns
// the characters copied; with `size` 0 returns the characters needed. 0 with
// ERROR_INSUFFICIENT_BUFFER when the buffer is too small, ERROR_INVALID_FLAGS for another type,
// ERROR_INVALID_PARAMETER for another locale or a null buffer. The A form gives ANSI text.
PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
PLATFORM_API int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);

PLATFORM_API LANGID GetSystemDefaultLangID();

// The user's country code: the user locale's LOCALE_ICOUNTRY as a number; 0 when it cannot be read
// or is not all decimal digits.
PLATFORM_API int UserCountryCode();

// The LANGID of a C library locale name ("de_DE.UTF-8", "pt_BR", "fr"): the language and
// territory, else the language's main territory; 0x0409 for a name the table does not know.
PLATFORM_API LANGID LangIdOfLocaleName(const char* name);

}  // namespace platform

using platform::GetLocaleInfoA;
using platform::GetLocaleInfoW;
using platform::GetSystemDefaultLangID;
