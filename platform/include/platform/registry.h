#pragma once

// The registry: keys and values in hives, with the Windows call shapes and result codes (the
// functions return the Windows error number and leave the thread's last error alone).
//
// Where the hives live (each one SQLite database under <root>/registry/, a folder of mode 0700):
//   HKEY_LOCAL_MACHINE  machine.hive (mode 0644)
//   HKEY_USERS          one hive per user, <SID>.hive (mode 0600: it holds stored credentials).
//                       The SID of the user with uid N is "S-1-5-21-0-0-0-N". HKEY_USERS lists the
//                       user hive files present, and the current user's even before it is written.
//   HKEY_CURRENT_USER   the hive of the process's effective uid, the same one HKEY_USERS shows.
//   HKEY_CLASSES_ROOT   the key SOFTWARE\Classes of HKEY_LOCAL_MACHINE.
// HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG and HKEY_DYN_DATA are not kept: calls on them answer
// ERROR_INVALID_HANDLE. The tables are described in internal/registry_db.h.
//
// Several processes may use a hive at once. Every call is one transaction of the hive's database
// (WAL journal, synchronous=FULL: a change that was answered ERROR_SUCCESS is on disk); writers
// take turns on the hive's lock file (<name>.lock beside it), readers never wait for them. A hive
// file of the first format (a checksummed binary file) is converted once into a database, and the
// old file is kept as <name>.hive.v1. A hive that does not pass its checks, or whose pages do not
// match their checksums, answers ERROR_BADDB to every call and is never written to; so does a hive
// whose file (or -wal or -shm file) is not a regular file, and one that is a link answers
// ERROR_ACCESS_DENIED. A user hive and its -wal and -shm files are made mode 0600 whatever they were.
//
// Names of keys and values are compared without regard to case and keep the case they were
// created with. Paths use "\" between keys; a path that starts with "\" or holds an empty key
// name answers ERROR_BAD_PATHNAME. Key names are at most 255 characters, keys nest at most 512
// levels deep and value names are at most 16383 characters (ERROR_INVALID_PARAMETER beyond); a
// change that would make a hive file larger than 8 MiB answers ERROR_OUTOFMEMORY. Subkeys
// enumerate in name order, values in the order they were created. Value data are kept exactly as
// written, bytes and type; the A forms convert REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data between
// the ANSI code page and UTF-16.
#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

struct HKEY__;

using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000000)));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000002)));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000003)));
inline const HKEY HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000004)));
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000005)));
inline const HKEY HKEY_DYN_DATA = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000006)));

// Value types. Types without a meaning here (REG_NONE, REG_QWORD, others) are kept as bytes.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights of a key handle. The generic rights and MAXIMUM_ALLOWED are taken as well; the
// WOW64 view flags are taken and ignored (builds are 64-bit).
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options (only non-volatile keys are kept) and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

namespace platform {

// Opens `subKey` below `key`, creating it and the keys above it when missing (that needs
// KEY_CREATE_SUB_KEY on `key`). `keyClass` and `securityAttributes` are taken and ignored.
PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                  REGSAM desired, const void* securityAttributes, PHKEY result, LPDWORD disposition);
PLATFORM_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                  REGSAM desired, const void* securityAttributes, PHKEY result, LPDWORD disposition);

// Opens an existing key. An empty or null `subKey` gives a new handle to `key` itself (a
// predefined key gives itself back).
PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
PLATFORM_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);

PLATFORM_API LONG RegCloseKey(HKEY key);

// A null or empty value name is the key's default value.
PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                   LPDWORD dataSize);
PLATFORM_API LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                   LPDWORD dataSize);

PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                 DWORD dataSize);
PLATFORM_API LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                 DWORD dataSize);

// `nameLength`: in, the buffer's size in characters; out, the name's length without its NUL.
PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                LPWSTR keyClass, LPDWORD classLength, FILETIME* lastWriteTime);
PLATFORM_API LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                                LPDWORD classLength, FILETIME* lastWriteTime);

PLATFORM_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize);
PLATFORM_API LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize);

// Keys have no class and no security descriptor here: both sizes are 0.
PLATFORM_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                   LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                   LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                   FILETIME* lastWriteTime);

PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
PLATFORM_API LONG RegDeleteValueA(HKEY key, LPCSTR valueName);

// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some). An empty `subKey`
// deletes `key` itself. Handles still open on a deleted key answer ERROR_KEY_DELETED.
PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
PLATFORM_API LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// Deletes `subKey` with everything below it; a null `subKey` empties `key` (its values and
// subkeys go, the key stays).
PLATFORM_API LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::RegCloseKey;
using platform::RegCreateKeyExA;
using platform::RegCreateKeyExW;
using platform::RegDeleteKeyA;
using platform::RegDeleteKeyW;
using platform::RegDeleteTreeW;
using platform::RegDeleteValueA;
using platform::RegDeleteValueW;
using platform::RegEnumKeyExA;
using platform::RegEnumKeyExW;
using platform::RegEnumValueA;
using platform::RegEnumValueW;
using platform::RegOpenKeyExA;
using platform::RegOpenKeyExW;
using platform::RegQueryInfoKeyW;
using platform::RegQueryValueExA;
using platform::RegQueryValueExW;
using platform::RegSetValueExA;
using platform::RegSetValueExW;
