#pragma once

// tavugate: the user authentication library. It keeps, per print queue and Windows user, the
// device user under whose name jobs go to the device, lets that user log in to the device, lists
// the device's users and finds the device address of a queue.
//
// 28 exports in ANSI and wide pairs, and a function table (AuthenticateApiTableW/A) that hands out
// eleven of them in a fixed slot order. Every export reports failures through the thread's last
// error: the AUTHERR_ codes below, or the Windows code it passes on. Lists are allocated by the
// library and freed with ReleaseUserInfoListW/A (a wide list with the W form, an ANSI list with
// the A form); records and buffers belong to the caller.
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

// Last errors of the library's own.
inline constexpr DWORD AUTHERR_CANCELLED = 0x20000000;      // the user cancelled a login dialog
inline constexpr DWORD AUTHERR_REFUSED = 0x20000001;        // the device refused user or password
inline constexpr DWORD AUTHERR_COMMUNICATION = 0x20000002;  // no answer, or settings declined
inline constexpr DWORD AUTHERR_PARAMETER = 0x20000003;      // bad argument, library, key or write

// Kinds of port a queue's device is reached through.
inline constexpr WORD PORTKIND_TCPMON = 1;  // a Standard TCP/IP port
inline constexpr WORD PORTKIND_HTTP = 2;    // a port named "http://..."
inline constexpr WORD PORTKIND_UNC = 4;     // a port named "\\server\..."

// AuthenticationPrinterEx flags. 0x1 is set by callers and not read.
inline constexpr DWORD AUTHEX_CHECK_PORT_KIND = 0x2;
inline constexpr DWORD AUTHEX_SECURE_OFF = 0x4;

// Bit 0 of the stored "OptionFlags": the device answered in network mode.
inline constexpr DWORD AUTHOPTION_NETWORK_MODE = 0x1;

inline constexpr std::size_t kDisplayNameChars = 68;
inline constexpr std::size_t kUserNameChars = 68;
inline constexpr std::size_t kUserGroupChars = 32;

struct AuthenticationUserInfoW {
  WCHAR DisplayName[kDisplayNameChars];
  WCHAR UserName[kUserNameChars];
  WCHAR UserGroup[kUserGroupChars];
};
static_assert(sizeof(AuthenticationUserInfoW) == 336);
static_assert(offsetof(AuthenticationUserInfoW, UserName) == 136 &&
              offsetof(AuthenticationUserInfoW, UserGroup) == 272);

struct AuthenticationUserInfoA {
  CHAR DisplayName[72];
  CHAR UserName[72];
  CHAR UserGroup[32];
};
static_assert(sizeof(AuthenticationUserInfoA) == 176);
static_assert(offsetof(AuthenticationUserInfoA, UserName) == 72 && offsetof(AuthenticationUserInfoA, UserGroup) == 144);

struct AuthenticationPrinterExW {
  DWORD Flags;
  LPCWSTR PrinterName;
  WORD PortKinds;  // mask of accepted PORTKIND_ values
  WORD SecureOff;  // with AUTHEX_SECURE_OFF: secure communications stay off in the login
};
struct AuthenticationPrinterExA {
  DWORD Flags;
  LPCSTR PrinterName;
  WORD PortKinds;
  WORD SecureOff;
};
using AuthenticationPrinterEx = AuthenticationPrinterExW;
static_assert(sizeof(AuthenticationPrinterExW) == 24 && offsetof(AuthenticationPrinterExW, PrinterName) == 8 &&
              offsetof(AuthenticationPrinterExW, PortKinds) == 16 &&
              offsetof(AuthenticationPrinterExW, SecureOff) == 18);
static_assert(sizeof(AuthenticationPrinterExA) == 24 && offsetof(AuthenticationPrinterExA, PortKinds) == 16);

// 3, 4: the stored user of the queue.
SUITE_EXPORT BOOL GetAuthenticationUserInfoA(LPCSTR printerName, AuthenticationUserInfoA* userInfo);
SUITE_EXPORT BOOL GetAuthenticationUserInfoW(LPCWSTR printerName, AuthenticationUserInfoW* userInfo);
// 5, 6: logs the user in to the device and stores it for the queue. Port 0: the stored or default
// port; ssl 1: HTTPS.
SUITE_EXPORT BOOL SetAuthenticationUserInfoA(LPCSTR printerName, WORD port, BOOL ssl,
                                             const AuthenticationUserInfoA* userInfo, LPCSTR password);
SUITE_EXPORT BOOL SetAuthenticationUserInfoW(LPCWSTR printerName, WORD port, BOOL ssl,
                                             const AuthenticationUserInfoW* userInfo, LPCWSTR password);
// 7 to 10: the device's user list; the count is written only when a list is returned.
SUITE_EXPORT AuthenticationUserInfoA* GetUserInfoListFromPrinterNameA(LPCSTR printerName, WORD port, BOOL ssl,
                                                                      DWORD* count);
SUITE_EXPORT AuthenticationUserInfoW* GetUserInfoListFromPrinterNameW(LPCWSTR printerName, WORD port, BOOL ssl,
                                                                      DWORD* count);
SUITE_EXPORT AuthenticationUserInfoA* GetUserInfoListFromIPAddressA(LPCSTR address, WORD port, BOOL ssl, DWORD* count);
SUITE_EXPORT AuthenticationUserInfoW* GetUserInfoListFromIPAddressW(LPCWSTR address, WORD port, BOOL ssl, DWORD* count);
// 11, 12
SUITE_EXPORT void ReleaseUserInfoListA(AuthenticationUserInfoA* list);
SUITE_EXPORT void ReleaseUserInfoListW(AuthenticationUserInfoW* list);
// 13, 14: the login flow with its dialogs; hWnd is the caller's QWidget (may be null).
SUITE_EXPORT BOOL OpenAuthenticationDialogA(LPCSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                            BOOL bSave, AuthenticationUserInfoA* pUserInfo);
SUITE_EXPORT BOOL OpenAuthenticationDialogW(LPCWSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                            BOOL bSave, AuthenticationUserInfoW* pUserInfo);
// 15, 16: the stored password; W sizes in bytes, A sizes in characters; no NUL is counted.
SUITE_EXPORT BOOL GetUserPasswordA(LPCSTR printerName, LPCSTR userName, LPSTR buffer, DWORD bufferChars,
                                   DWORD* neededChars);
SUITE_EXPORT BOOL GetUserPasswordW(LPCWSTR printerName, LPCWSTR userName, LPWSTR buffer, DWORD bufferBytes,
                                   DWORD* neededBytes);
// 17, 18: whether the queue has a device address.
SUITE_EXPORT BOOL IsSupportedPrinterA(LPCSTR printerName);
SUITE_EXPORT BOOL IsSupportedPrinterW(LPCWSTR printerName);
// 19, 20: the device address; W sizes in bytes, A sizes in characters, both counting the NUL.
SUITE_EXPORT BOOL GetPrinterAddressA(LPCSTR printerName, LPSTR buffer, DWORD bufferChars, DWORD* neededChars);
SUITE_EXPORT BOOL GetPrinterAddressW(LPCWSTR printerName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes);
// 21, 22
SUITE_EXPORT void DeleteAuthenticationUserInfoA(LPCSTR printerName);
SUITE_EXPORT void DeleteAuthenticationUserInfoW(LPCWSTR printerName);
// 23, 24
SUITE_EXPORT BOOL GetAuthenticationUserOptionFlagsA(LPCSTR printerName, DWORD* flags);
SUITE_EXPORT BOOL GetAuthenticationUserOptionFlagsW(LPCWSTR printerName, DWORD* flags);
// 25, 26
SUITE_EXPORT BOOL IsSupportedPrinterExA(const AuthenticationPrinterExA* printer);
SUITE_EXPORT BOOL IsSupportedPrinterExW(const AuthenticationPrinterExW* printer);
// 27, 28
SUITE_EXPORT BOOL OpenAuthenticationDialogExA(const AuthenticationPrinterExA* printer, HWND hWnd, WORD wPort, BOOL bSSL,
                                              BOOL bRetry, BOOL bSave, AuthenticationUserInfoA* pUserInfo);
SUITE_EXPORT BOOL OpenAuthenticationDialogExW(const AuthenticationPrinterExW* printer, HWND hWnd, WORD wPort, BOOL bSSL,
                                              BOOL bRetry, BOOL bSave, AuthenticationUserInfoW* pUserInfo);

// The type of every export: the slot types of the function tables below, and the types for
// callers that bind the library by name (platform::Library).
using PFN_GetAuthenticationUserInfoA = decltype(&GetAuthenticationUserInfoA);
using PFN_GetAuthenticationUserInfoW = decltype(&GetAuthenticationUserInfoW);
using PFN_SetAuthenticationUserInfoA = decltype(&SetAuthenticationUserInfoA);
using PFN_SetAuthenticationUserInfoW = decltype(&SetAuthenticationUserInfoW);
using PFN_GetUserInfoListFromPrinterNameA = decltype(&GetUserInfoListFromPrinterNameA);
using PFN_GetUserInfoListFromPrinterNameW = decltype(&GetUserInfoListFromPrinterNameW);
using PFN_GetUserInfoListFromIPAddressA = decltype(&GetUserInfoListFromIPAddressA);
using PFN_GetUserInfoListFromIPAddressW = decltype(&GetUserInfoListFromIPAddressW);
using PFN_ReleaseUserInfoListA = decltype(&ReleaseUserInfoListA);
using PFN_ReleaseUserInfoListW = decltype(&ReleaseUserInfoListW);
using PFN_OpenAuthenticationDialogA = decltype(&OpenAuthenticationDialogA);
using PFN_OpenAuthenticationDialogW = decltype(&OpenAuthenticationDialogW);
using PFN_GetUserPasswordA = decltype(&GetUserPasswordA);
using PFN_GetUserPasswordW = decltype(&GetUserPasswordW);
using PFN_IsSupportedPrinterA = decltype(&IsSupportedPrinterA);
using PFN_IsSupportedPrinterW = decltype(&IsSupportedPrinterW);
using PFN_GetPrinterAddressA = decltype(&GetPrinterAddressA);
using PFN_GetPrinterAddressW = decltype(&GetPrinterAddressW);
using PFN_DeleteAuthenticationUserInfoA = decltype(&DeleteAuthenticationUserInfoA);
using PFN_DeleteAuthenticationUserInfoW = decltype(&DeleteAuthenticationUserInfoW);
using PFN_GetAuthenticationUserOptionFlagsA = decltype(&GetAuthenticationUserOptionFlagsA);
using PFN_GetAuthenticationUserOptionFlagsW = decltype(&GetAuthenticationUserOptionFlagsW);
using PFN_IsSupportedPrinterExA = decltype(&IsSupportedPrinterExA);
using PFN_IsSupportedPrinterExW = decltype(&IsSupportedPrinterExW);
using PFN_OpenAuthenticationDialogExA = decltype(&OpenAuthenticationDialogExA);
using PFN_OpenAuthenticationDialogExW = decltype(&OpenAuthenticationDialogExW);

// The function table: slot i at byte offset i * sizeof(void*). A caller passes sizeof of the part
// it knows; slots beyond the size it passes stay absent.
struct AuthenticateApiTableW {
  PFN_GetAuthenticationUserInfoW GetAuthenticationUserInfo;                // 0
  PFN_SetAuthenticationUserInfoW SetAuthenticationUserInfo;                // 1
  PFN_GetUserInfoListFromPrinterNameW GetUserInfoListFromPrinterName;      // 2
  PFN_GetUserInfoListFromIPAddressW GetUserInfoListFromIPAddress;          // 3
  PFN_ReleaseUserInfoListW ReleaseUserInfoList;                            // 4
  PFN_OpenAuthenticationDialogW OpenAuthenticationDialog;                  // 5
  PFN_GetUserPasswordW GetUserPassword;                                    // 6
  PFN_IsSupportedPrinterW IsSupportedPrinter;                              // 7
  PFN_GetPrinterAddressW GetPrinterAddress;                                // 8
  PFN_DeleteAuthenticationUserInfoW DeleteAuthenticationUserInfo;          // 9
  PFN_GetAuthenticationUserOptionFlagsW GetAuthenticationUserOptionFlags;  // 10
};
struct AuthenticateApiTableA {
  PFN_GetAuthenticationUserInfoA GetAuthenticationUserInfo;
  PFN_SetAuthenticationUserInfoA SetAuthenticationUserInfo;
  PFN_GetUserInfoListFromPrinterNameA GetUserInfoListFromPrinterName;
  PFN_GetUserInfoListFromIPAddressA GetUserInfoListFromIPAddress;
  PFN_ReleaseUserInfoListA ReleaseUserInfoList;
  PFN_OpenAuthenticationDialogA OpenAuthenticationDialog;
  PFN_GetUserPasswordA GetUserPassword;
  PFN_IsSupportedPrinterA IsSupportedPrinter;
  PFN_GetPrinterAddressA GetPrinterAddress;
  PFN_DeleteAuthenticationUserInfoA DeleteAuthenticationUserInfo;
  PFN_GetAuthenticationUserOptionFlagsA GetAuthenticationUserOptionFlags;
};
using AuthenticateApiTable = AuthenticateApiTableW;
inline constexpr std::size_t kAuthenticateApiSlots = 11;
static_assert(sizeof(AuthenticateApiTableW) == 88 && sizeof(AuthenticateApiTableA) == 88, "64-bit tables");
static_assert(offsetof(AuthenticateApiTableW, GetPrinterAddress) == 8 * sizeof(void*));
static_assert(offsetof(AuthenticateApiTableW, GetAuthenticationUserOptionFlags) == 10 * sizeof(void*));

// Ordinals 1 and 2: fill `size` bytes of the table (a whole number of slots, at least one).
SUITE_EXPORT BOOL GetAuthenticateAPIA(AuthenticateApiTableA* table, DWORD size);
SUITE_EXPORT BOOL GetAuthenticateAPIW(AuthenticateApiTableW* table, DWORD size);
using PFN_GetAuthenticateAPIA = decltype(&GetAuthenticateAPIA);
using PFN_GetAuthenticateAPIW = decltype(&GetAuthenticateAPIW);

// The export name of each ordinal (1 to 28).
inline constexpr const char* kAuthenticateExportNames[] = {
    "GetAuthenticateAPIA",
    "GetAuthenticateAPIW",
    "GetAuthenticationUserInfoA",
    "GetAuthenticationUserInfoW",
    "SetAuthenticationUserInfoA",
    "SetAuthenticationUserInfoW",
    "GetUserInfoListFromPrinterNameA",
    "GetUserInfoListFromPrinterNameW",
    "GetUserInfoListFromIPAddressA",
    "GetUserInfoListFromIPAddressW",
    "ReleaseUserInfoListA",
    "ReleaseUserInfoListW",
    "OpenAuthenticationDialogA",
    "OpenAuthenticationDialogW",
    "GetUserPasswordA",
    "GetUserPasswordW",
    "IsSupportedPrinterA",
    "IsSupportedPrinterW",
    "GetPrinterAddressA",
    "GetPrinterAddressW",
    "DeleteAuthenticationUserInfoA",
    "DeleteAuthenticationUserInfoW",
    "GetAuthenticationUserOptionFlagsA",
    "GetAuthenticationUserOptionFlagsW",
    "IsSupportedPrinterExA",
    "IsSupportedPrinterExW",
    "OpenAuthenticationDialogExA",
    "OpenAuthenticationDialogExW",
};
static_assert(sizeof(kAuthenticateExportNames) / sizeof(kAuthenticateExportNames[0]) == 28);
constexpr const char* AuthenticateExportName(unsigned ordinal) {
  return ordinal >= 1 && ordinal <= 28 ? kAuthenticateExportNames[ordinal - 1] : nullptr;
}
