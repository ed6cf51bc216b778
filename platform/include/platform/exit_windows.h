#pragma once

// Restarting, shutting down and logging off Windows, played: the privilege calls keep whether
// this process's token has the shutdown privilege enabled, and ExitWindowsEx records what was
// asked in HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Session Manager"
// "PendingExitWindows" (REG_DWORD, the EWX_ flags), beside the file moves pending for the next
// start. Nothing ends a session or restarts the machine.
#include "platform/export.h"
#include "platform/types.h"

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};
static_assert(sizeof(LUID_AND_ATTRIBUTES) == 12 && sizeof(TOKEN_PRIVILEGES) == 16);

inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
inline constexpr const char16_t* SE_SHUTDOWN_NAME = u"SeShutdownPrivilege";
inline constexpr UINT EWX_LOGOFF = 0x0;
inline constexpr UINT EWX_SHUTDOWN = 0x1;
inline constexpr UINT EWX_REBOOT = 0x2;
inline constexpr UINT EWX_FORCE = 0x4;
inline constexpr UINT EWX_POWEROFF = 0x8;
inline constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
inline constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;
inline constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;

namespace platform {

// The pseudo handle of this process.
PLATFORM_API HANDLE GetCurrentProcess();
// The token of this process (a pseudo handle that needs no closing); FALSE with
// ERROR_INVALID_HANDLE for another process, ERROR_INVALID_PARAMETER without `token`.
PLATFORM_API BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// Only this machine's privileges are known (no system name); FALSE with ERROR_NO_SUCH_PRIVILEGE
// for a name other than SE_SHUTDOWN_NAME (without case).
PLATFORM_API BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, LUID* luid);
// Enables or disables the privileges of `newState` (all with `disableAll`). TRUE with the last
// error 0, or ERROR_NOT_ALL_ASSIGNED for a privilege the token does not hold; FALSE with
// ERROR_ACCESS_DENIED for a token opened without TOKEN_ADJUST_PRIVILEGES. The previous state is
// not reported (`previousState` must be null).
PLATFORM_API BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                                        TOKEN_PRIVILEGES* previousState, DWORD* returnLength);
// Records the request. Shutting down or restarting on the NT family needs the shutdown privilege
// enabled (else FALSE with ERROR_PRIVILEGE_NOT_HELD); the 9x family has no privileges.
PLATFORM_API BOOL ExitWindowsEx(UINT flags, DWORD reason);

}  // namespace platform

using platform::AdjustTokenPrivileges;
using platform::ExitWindowsEx;
using platform::GetCurrentProcess;
using platform::LookupPrivilegeValueW;
using platform::OpenProcessToken;
