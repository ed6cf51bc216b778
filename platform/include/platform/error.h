/*
 * Gives ported code one vocabulary for failure: Win32 numbers kept per thread, and HRESULTs for
 * interfaces that return their result directly. A failing call typically stores a number with
 * SetLastError and returns null or false, and its caller then reads it with GetLastError.
 * ErrorFromErrno brings Unix failures into the same numbers, and HRESULT_FROM_WIN32 carries a
 * number over into the COM form. The constants and HRESULT helpers are global, while the functions
 * live in platform and are lifted out by the using lines at the end.
 */
#pragma once

// The thread's last error, with the Windows error numbers.
#include "platform/export.h"
#include "platform/types.h"

// The values are fixed by Windows and must not be renumbered. The list is not sorted by value, so
// search it for the number before adding a name.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
// Also the answer for things looked up inside a file: HtmlHelpW gives it for an unknown topic or
// context id.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
// The content was reached but is malformed, such as a damaged protected blob or a file that is no
// help file.
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_OPEN_FAILED = 110;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;
// Windows Installer's own.
inline constexpr DWORD ERROR_UNKNOWN_PRODUCT = 1605;
inline constexpr DWORD ERROR_UNKNOWN_COMPONENT = 1607;
inline constexpr DWORD ERROR_UNKNOWN_PROPERTY = 1608;
inline constexpr DWORD ERROR_INVALID_HANDLE_STATE = 1609;
inline constexpr DWORD ERROR_BAD_QUERY_SYNTAX = 1615;
// Distinct from ERROR_NOT_ENOUGH_MEMORY (8); this is the one that matches E_OUTOFMEMORY, whose low
// word 0x000E is 14.
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
// Often an invitation to retry: GetUserNameW, for one, sets the size needed along with it.
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_PIPE_BUSY = 231;
inline constexpr DWORD ERROR_NO_DATA = 232;
inline constexpr DWORD ERROR_MORE_DATA = 234;
// Marks the normal end of an enumeration, so loops should stop on it without reporting a failure.
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_BADDB = 1009;
inline constexpr DWORD ERROR_BADKEY = 1010;
inline constexpr DWORD ERROR_CANTOPEN = 1011;
inline constexpr DWORD ERROR_CANTREAD = 1012;
inline constexpr DWORD ERROR_CANTWRITE = 1013;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
inline constexpr DWORD ERROR_CANCELLED = 1223;
inline constexpr DWORD ERROR_TIMEOUT = 1460;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_UNKNOWN_PRINTER_DRIVER = 1797;
inline constexpr DWORD ERROR_PRINTER_ALREADY_EXISTS = 1802;
inline constexpr DWORD ERROR_UNKNOWN_PORT = 1796;
inline constexpr DWORD ERROR_INVALID_PRINTER_COMMAND = 1803;
// The spooler's and the network's answers.
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_PRINT_CANCELLED = 63;
inline constexpr DWORD ERROR_NETNAME_DELETED = 64;
inline constexpr DWORD ERROR_BAD_NETPATH = 53;
inline constexpr DWORD ERROR_BAD_NET_NAME = 67;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_SEM_TIMEOUT = 121;
inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_BUSY = 170;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
inline constexpr DWORD ERROR_HOST_UNREACHABLE = 1232;
inline constexpr DWORD ERROR_PRINTER_DRIVER_ALREADY_INSTALLED = 1795;
inline constexpr DWORD ERROR_INVALID_DATATYPE = 1804;
inline constexpr DWORD ERROR_INVALID_ENVIRONMENT = 1805;
inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_PRINTER_DELETED = 1905;
inline constexpr DWORD ERROR_INVALID_PRINTER_STATE = 1906;
inline constexpr DWORD ERROR_UNKNOWN_PRINT_MONITOR = 3000;
inline constexpr DWORD ERROR_PRINTER_DRIVER_IN_USE = 3001;
inline constexpr DWORD ERROR_SPL_NO_STARTDOC = 3003;
inline constexpr DWORD ERROR_PRINT_MONITOR_ALREADY_INSTALLED = 3006;
inline constexpr DWORD ERROR_PRINT_MONITOR_IN_USE = 3008;

// COM results of the interfaces that answer an HRESULT.
inline constexpr HRESULT S_OK = 0;
// The literal has its top bit set, and the cast makes it a negative HRESULT, which is what FAILED
// tests for.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
// Equals HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), as 87 is 0x57; E_HANDLE matches
// ERROR_INVALID_HANDLE (6) in the same way.
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
// A Win32 error as an HRESULT of facility 7 (0 stays 0).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  // Zero is split off because 0x80070000 would count as a failure. Otherwise the low 16 bits are
  // kept under facility 7: 2 becomes 0x80070002. Higher bits of the error are dropped.
  return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFF) | 0x80070000u);
}
// Positive results count as success too, so test with this rather than comparing with S_OK.
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

namespace platform {
// Tests set 0 before a call they expect to fail, so that an old code is not taken for the new one.
PLATFORM_API void SetLastError(DWORD error);
// Read it straight after the failing call, before another call on the same thread can replace the
// value.
PLATFORM_API DWORD GetLastError();

// The Windows error number of a file or process errno: missing file or folder, access denied,
// out of memory, disk full, not a program. Any other errno gives `otherwise`, the caller's word
// for a failure of its kind (a read or write fault, a general failure).
PLATFORM_API DWORD ErrorFromErrno(int error, DWORD otherwise = ERROR_GEN_FAILURE);
}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetLastError;
using platform::SetLastError;
