#pragma once

// Profile (ini) files with the Windows rules, in the Windows call shapes.
//
// - Section and key names are compared without regard to case; blanks around names and values
//   are trimmed; the first of duplicate sections or keys is the one that counts. Lines whose first
//   non-blank character is ';' are comments.
// - A value read by GetPrivateProfileString loses one pair of matching surrounding quotes (' or ").
//   A nullptr default is ""; trailing blanks of a default are dropped.
// - A nullptr section lists the section names, a nullptr key the key names of the section: each
//   name NUL-terminated, the list ended by a second NUL. When the buffer is too small the result
//   is cut and the return value is the buffer size minus 1 for a value and minus 2 for a list, so
//   callers can grow the buffer and ask again. A forms count bytes and never cut a character in two.
// - The file's encoding is kept: UTF-16LE with a byte-order mark, UTF-8 with one, else the process
//   ANSI code page (text.h). New files are ANSI. A file name without a folder is looked up in the
//   "Windows" folder under the platform root, as Windows looks in its own folder.
// - A damaged file never fails a read hard: binary data or an odd-length UTF-16 file reads as far
//   as it is text; a file larger than 16 MB reads as empty (ERROR_INVALID_DATA). Writing refuses
//   such a file and leaves it as it is.
// - A write keeps every other line byte for byte (comments, blank lines, other sections) and
//   replaces the file atomically. A name or value that would change the file's structure (a line
//   break; a key with '=' or starting with '[' or ';') is refused with ERROR_INVALID_PARAMETER.
//
// Last errors: ERROR_FILE_NOT_FOUND when a default was used or the file is missing, ERROR_MORE_DATA
// when a result was cut, ERROR_INVALID_DATA for a file that cannot be written, ERROR_SUCCESS
// otherwise.
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                                            LPCWSTR fileName);
PLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                            LPCSTR fileName);

// The value as a number the way Windows reads it: an optional sign, then decimal digits or a
// "0x", "0o" or "0b" prefix and digits, up to the first other character ("12abc" is 12, "abc" 0),
// wrapping modulo 2^32 ("-1" is 0xFFFFFFFF). A missing or empty value gives the default.
PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
PLATFORM_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// The section's entries as "key=value" texts (values as written, quotes kept) in a list.
PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR fileName);
PLATFORM_API DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR fileName);

PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR fileName);
PLATFORM_API DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR fileName);

// Sets a value, creating the section and the file when missing. A nullptr value deletes the key
// (every line of the section that sets it), a nullptr key deletes the section (every occurrence).
// Writers in this process take turns; processes that share a file guard it themselves.
PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
PLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// Replaces the section's entries with the lines of a list ("key=value\0key=value\0\0"); comments
// in the section stay. A nullptr list deletes the section.
PLATFORM_API BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName);
PLATFORM_API BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetPrivateProfileIntA;
using platform::GetPrivateProfileIntW;
using platform::GetPrivateProfileSectionA;
using platform::GetPrivateProfileSectionNamesA;
using platform::GetPrivateProfileSectionNamesW;
using platform::GetPrivateProfileSectionW;
using platform::GetPrivateProfileStringA;
using platform::GetPrivateProfileStringW;
using platform::WritePrivateProfileSectionA;
using platform::WritePrivateProfileSectionW;
using platform::WritePrivateProfileStringA;
using platform::WritePrivateProfileStringW;
