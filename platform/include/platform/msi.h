#pragma once

// Windows Installer's read side, exported by the msi module (loaded by name as "msi.dll"):
// package databases read with libmsi, and the products, components and versions of the installed
// product store (platform/installed_products.h). Answers are Windows Installer's error numbers:
// ERROR_MORE_DATA (234) with the needed length (without the NUL) when a buffer is too small,
// ERROR_NO_MORE_ITEMS (259) past the end of a list or view, ERROR_UNKNOWN_PRODUCT (1605) ...
//
// The engine's own version, what MsiGetFileVersionW answers for "msi.dll", is the FileVersion of
// the module's version record, unless the setting HKEY_LOCAL_MACHINE
// "SOFTWARE\Platform\WindowsInstaller" "EngineVersion" (REG_SZ) names another (tests lower it).
#include "platform/export.h"
#include "platform/types.h"

using MSIHANDLE = unsigned long;

enum INSTALLSTATE : int {
  INSTALLSTATE_MOREDATA = -3,
  INSTALLSTATE_INVALIDARG = -2,
  INSTALLSTATE_UNKNOWN = -1,
  INSTALLSTATE_ABSENT = 2,
  INSTALLSTATE_LOCAL = 3,
};

// MsiOpenDatabaseW's persist argument for reading.
inline const LPCWSTR MSIDBOPEN_READONLY = nullptr;

inline constexpr char16_t kMsiEngineVersionKey[] = u"SOFTWARE\\Platform\\WindowsInstaller";
inline constexpr char16_t kMsiEngineVersionValue[] = u"EngineVersion";

SUITE_EXPORT UINT MsiOpenDatabaseW(LPCWSTR databasePath, LPCWSTR persist, MSIHANDLE* database);
SUITE_EXPORT UINT MsiDatabaseOpenViewW(MSIHANDLE database, LPCWSTR query, MSIHANDLE* view);
SUITE_EXPORT UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE record);
SUITE_EXPORT UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record);
SUITE_EXPORT UINT MsiCloseHandle(MSIHANDLE handle);
SUITE_EXPORT UINT MsiRecordGetStringW(MSIHANDLE record, UINT field, LPWSTR value, DWORD* length);
// Reads on through the stream of a binary field: up to *length bytes into `buffer`, *length set to
// the bytes read (0 at the end). A null buffer (a question for the length left) is refused with
// ERROR_INVALID_PARAMETER.
SUITE_EXPORT UINT MsiRecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* length);
SUITE_EXPORT UINT MsiEnumProductsW(DWORD index, LPWSTR productCode);
SUITE_EXPORT UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, DWORD* length);
SUITE_EXPORT UINT MsiEnumComponentsW(DWORD index, LPWSTR componentCode);
SUITE_EXPORT UINT MsiGetProductCodeW(LPCWSTR component, LPWSTR productCode);
SUITE_EXPORT INSTALLSTATE MsiGetComponentPathW(LPCWSTR product, LPCWSTR component, LPWSTR path, DWORD* length);
SUITE_EXPORT UINT MsiGetFileVersionW(LPCWSTR filePath, LPWSTR version, DWORD* versionLength, LPWSTR language,
                                     DWORD* languageLength);

using PFN_MsiOpenDatabaseW = decltype(&MsiOpenDatabaseW);
using PFN_MsiDatabaseOpenViewW = decltype(&MsiDatabaseOpenViewW);
using PFN_MsiViewExecute = decltype(&MsiViewExecute);
using PFN_MsiViewFetch = decltype(&MsiViewFetch);
using PFN_MsiCloseHandle = decltype(&MsiCloseHandle);
using PFN_MsiRecordGetStringW = decltype(&MsiRecordGetStringW);
using PFN_MsiRecordReadStream = decltype(&MsiRecordReadStream);
using PFN_MsiEnumProductsW = decltype(&MsiEnumProductsW);
using PFN_MsiGetProductInfoW = decltype(&MsiGetProductInfoW);
using PFN_MsiEnumComponentsW = decltype(&MsiEnumComponentsW);
using PFN_MsiGetProductCodeW = decltype(&MsiGetProductCodeW);
using PFN_MsiGetComponentPathW = decltype(&MsiGetComponentPathW);
using PFN_MsiGetFileVersionW = decltype(&MsiGetFileVersionW);
