/*
 * Imitates the Windows calls a program makes to shut the system down. The usual order is to open
 * the process token, look up the shutdown privilege, enable it through the token, then ask for the
 * exit. The token holds no state beyond its access bits; the privilege is one flag for the whole
 * process, which the exit call checks. The exit itself is only recorded in the registry as a
 * pending request.
 */
#include "platform/exit_windows.h"

#include <atomic>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform/version.h"

namespace platform {
namespace {

// The shutdown privilege's number, as Windows numbers it.
constexpr DWORD kShutdownPrivilege = 19;
// A token handle is a pseudo handle that carries the access it was opened with.
constexpr std::uintptr_t kTokenTag = 0x7E00'0000'0000ULL;
// The low 32 bits hold the access and the bits above must equal the tag: access 0x20 gives the
// handle 0x7E0000000020.
constexpr std::uintptr_t kTokenAccessMask = 0xFFFF'FFFFULL;

std::atomic<bool> g_shutdownEnabled{false};

bool IsToken(HANDLE handle) { return (reinterpret_cast<std::uintptr_t>(handle) & ~kTokenAccessMask) == kTokenTag; }
DWORD TokenAccess(HANDLE handle) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(handle) & kTokenAccessMask);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token) {
  if (token == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Only the pseudo handle of the current process is accepted.
  if (process != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  *token = reinterpret_cast<HANDLE>(kTokenTag | desiredAccess);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, LUID* luid) {
  if (name == nullptr || luid == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // A null or empty system name means this machine; any other is refused.
  if (systemName != nullptr && *systemName != 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!AsciiEqualsNoCase(WideToUtf8(name), WideToUtf8(SE_SHUTDOWN_NAME))) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  *luid = LUID{kShutdownPrivilege, 0};
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD, TOKEN_PRIVILEGES* previous,
                           DWORD*) {
  if (!IsToken(token)) return Fail(ERROR_INVALID_HANDLE);
  if (!(TokenAccess(token) & TOKEN_ADJUST_PRIVILEGES)) return Fail(ERROR_ACCESS_DENIED);
  // The previous state can't be returned, so asking for it is an error rather than silently
  // ignored.
  if (previous != nullptr || (!disableAll && newState == nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  if (disableAll) {
    g_shutdownEnabled = false;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  DWORD error = ERROR_SUCCESS;
  // The record holds one privilege; a caller with more passes a larger buffer of the same layout.
  for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& entry = newState->Privileges[i];
    if (entry.Luid.LowPart == kShutdownPrivilege && entry.Luid.HighPart == 0) {
      g_shutdownEnabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    } else {
      // The remaining entries are still applied.
      error = ERROR_NOT_ALL_ASSIGNED;
    }
  }
  // The result is TRUE even when a privilege was not assigned, so a caller must read the last
  // error to tell the two apart.
  SetLastError(error);
  return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  const bool endsSystem = (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) != 0;
  const bool nt = CurrentVersionInfo().platformId == VER_PLATFORM_WIN32_NT;
  // A plain logoff, with none of these three flags, needs no privilege, and neither does any
  // request when the reported platform is not NT.
  if (endsSystem && nt && !g_shutdownEnabled) return Fail(ERROR_PRIVILEGE_NOT_HELD);
  RegistryKey key;
  LONG error = key.Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager");
  // The flags are stored unchanged, so a reader can tell a reboot from a power-off.
  const DWORD value = flags;
  if (error == 0) error = key.WriteValue(u"PendingExitWindows", REG_DWORD, &value, sizeof(value));
  if (error != 0) return Fail(static_cast<DWORD>(error));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace platform
