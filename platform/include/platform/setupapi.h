#pragma once

// The setup library's INF calls in their wide form, exported by the SETUPAPI module (loaded by
// name) over platform::InfFile: the Windows 4 style INF files of a folder, an INF opened for a
// device class, its lines by section and key, a line's text and its fields.
//
// A Windows 4 style INF has a [Version] section whose Signature is "$Chicago$", "$Windows NT$" or
// "$Windows 95$" (without case). An INF opened with a class opens only when its [Version] Class
// is that class (without case). Handles are the module's own objects; a context stays valid until
// its INF is closed.
#include "platform/export.h"
#include "platform/types.h"

using HINF = void*;

struct INFCONTEXT {
  void* Inf;
  void* CurrentInf;
  UINT Section;
  UINT Line;
};
using PINFCONTEXT = INFCONTEXT*;

inline constexpr DWORD INF_STYLE_OLDNT = 0x1;
inline constexpr DWORD INF_STYLE_WIN4 = 0x2;
inline const HINF INVALID_INF_HANDLE = reinterpret_cast<HINF>(static_cast<LONG_PTR>(-1));

// The setup library's own error numbers.
inline constexpr DWORD ERROR_EXPECTED_SECTION_NAME = 0xE0000000;
inline constexpr DWORD ERROR_LINE_NOT_FOUND = 0xE0000102;
inline constexpr DWORD ERROR_WRONG_INF_STYLE = 0xE0000100;
inline constexpr DWORD ERROR_CLASS_MISMATCH = 0xE0000201;

// The names of the INF files of `directory` of the styles asked, as a list of texts ended by an
// empty one. TRUE, with `requiredSize` (characters, both ends counted) when given; FALSE with
// ERROR_INSUFFICIENT_BUFFER when `returnBuffer` is too small, ERROR_DIRECTORY for no folder.
SUITE_EXPORT BOOL SetupGetInfFileListW(LPCWSTR directory, DWORD infStyle, LPWSTR returnBuffer, DWORD returnBufferSize,
                                       LPDWORD requiredSize);
// INVALID_INF_HANDLE with the last error: ERROR_FILE_NOT_FOUND, ERROR_WRONG_INF_STYLE (an INF of
// another style), ERROR_CLASS_MISMATCH. `errorLine` (may be null) receives 0.
SUITE_EXPORT HINF SetupOpenInfFileW(LPCWSTR fileName, LPCWSTR infClass, DWORD infStyle, UINT* errorLine);
SUITE_EXPORT void SetupCloseInfFile(HINF inf);
// The first line of `section` (with `key`: the first line of that key, without case).
SUITE_EXPORT BOOL SetupFindFirstLineW(HINF inf, LPCWSTR section, LPCWSTR key, PINFCONTEXT context);
// The next line of the context's section after `contextIn`.
SUITE_EXPORT BOOL SetupFindNextLine(const INFCONTEXT* contextIn, PINFCONTEXT contextOut);
// The line's fields after its key joined by commas. With `context` null, the line of `section`
// and `key` in `inf`.
SUITE_EXPORT BOOL SetupGetLineTextW(const INFCONTEXT* context, HINF inf, LPCWSTR section, LPCWSTR key,
                                    LPWSTR returnBuffer, DWORD returnBufferSize, LPDWORD requiredSize);
// Field `fieldIndex` of the line: 0 the key, 1 the first value.
SUITE_EXPORT BOOL SetupGetStringFieldW(const INFCONTEXT* context, DWORD fieldIndex, LPWSTR returnBuffer,
                                       DWORD returnBufferSize, LPDWORD requiredSize);

using PFN_SetupGetInfFileListW = decltype(&SetupGetInfFileListW);
using PFN_SetupOpenInfFileW = decltype(&SetupOpenInfFileW);
using PFN_SetupCloseInfFile = decltype(&SetupCloseInfFile);
using PFN_SetupFindFirstLineW = decltype(&SetupFindFirstLineW);
using PFN_SetupFindNextLine = decltype(&SetupFindNextLine);
using PFN_SetupGetLineTextW = decltype(&SetupGetLineTextW);
using PFN_SetupGetStringFieldW = decltype(&SetupGetStringFieldW);
