#pragma once

// The service control manager, for the one service the suite controls: the print spooler
// "Spooler". Its state lives under HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Services\Spooler"
// ("State", "WaitHint", "HoldQueries", "PendingQueries", REG_DWORD), so every process of one
// platform root sees the same spooler; without a stored state it runs. While it is not running the
// spooler's other calls fail with RPC_S_SERVER_UNAVAILABLE.
//
// A stop or start settles at once unless a hold is set: then the service passes through its
// pending state for that many status queries, each answering the stored wait hint.
#include <string>

#include "platform/export.h"
#include "platform/types.h"

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_CONTINUE_PENDING = 5;
inline constexpr DWORD SERVICE_PAUSE_PENDING = 6;
inline constexpr DWORD SERVICE_PAUSED = 7;

inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 0x1;

inline constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};
static_assert(sizeof(SERVICE_STATUS) == 28);

namespace platform {

// The local manager only (a machine name other than none or empty: RPC_S_SERVER_UNAVAILABLE).
PLATFORM_API SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess);
// "Spooler" (any case) with the rights asked; any other name ERROR_SERVICE_DOES_NOT_EXIST.
PLATFORM_API SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess);
PLATFORM_API BOOL CloseServiceHandle(SC_HANDLE handle);
// Needs SERVICE_QUERY_STATUS (else ERROR_ACCESS_DENIED).
PLATFORM_API BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
// SERVICE_CONTROL_STOP needs SERVICE_STOP: a running service stops (ERROR_SERVICE_NOT_ACTIVE when
// stopped, ERROR_SERVICE_CANNOT_ACCEPT_CTRL while pending); `status` receives the new state.
PLATFORM_API BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
// Needs SERVICE_START: a stopped service starts (ERROR_SERVICE_ALREADY_RUNNING otherwise).
PLATFORM_API BOOL StartServiceW(SC_HANDLE service, DWORD argumentCount, LPCWSTR* arguments);

// For tests and setup tools: the spooler's state as it is now (SERVICE_RUNNING without a stored
// one), and a state set directly.
PLATFORM_API DWORD SpoolerServiceState();
PLATFORM_API bool SetSpoolerServiceState(DWORD state);
// The next stops and starts (and a pending state set directly) stay pending for `queries` status
// queries (0xFFFFFFFF: for ever), each answering `waitHint` milliseconds. 0 settles at once.
PLATFORM_API bool HoldSpoolerServicePending(DWORD queries, DWORD waitHint);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::CloseServiceHandle;
using platform::ControlService;
using platform::OpenSCManagerW;
using platform::OpenServiceW;
using platform::QueryServiceStatus;
using platform::StartServiceW;
