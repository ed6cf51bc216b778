/*
 * Emulates a service control manager that knows one service, the spooler, whose state is kept in
 * registry values. Opening registers a heap-allocated handle in a mutex-guarded set, and the
 * service calls look their handle up there before using it. They then read the stored record, and
 * those that change the state write the whole record back. A start or stop settles at once or,
 * while a hold is set, passes through a pending state that status queries count down.
 */
#include "platform/service_control.h"

#include <mutex>
#include <unordered_set>

#include "platform/error.h"
#include "platform/registry_key.h"
#include "platform/text.h"

struct SC_HANDLE__ {
  // Tells a manager handle from a service handle; Find rejects one of the wrong kind.
  bool manager;
  DWORD access;
};

namespace platform {
namespace {

constexpr char16_t kSpoolerKey[] = u"SYSTEM\\CurrentControlSet\\Services\\Spooler";
// As a pendingQueries value this switches the countdown off, so the pending state stays until
// something sets another state.
constexpr DWORD kHoldForEver = 0xFFFFFFFF;

std::mutex& HandlesMutex() {
  // A local static is built on first use, so static constructors in other files can already open
  // handles.
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<SC_HANDLE>& Handles() {
  static std::unordered_set<SC_HANDLE> handles;
  return handles;
}

SC_HANDLE NewHandle(bool manager, DWORD access) {
  auto* handle = new SC_HANDLE__{manager, access};
  std::lock_guard lock(HandlesMutex());
  Handles().insert(handle);
  return handle;
}

// The live handle of that kind, or null with ERROR_INVALID_HANDLE.
const SC_HANDLE__* Find(SC_HANDLE handle, bool manager) {
  std::lock_guard lock(HandlesMutex());
  // Membership is tested first, so a pointer that is not in the set is never dereferenced.
  if (!Handles().contains(handle) || handle->manager != manager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle;
}

// The stored state, read and written as one record.
struct Stored {
  DWORD state = SERVICE_RUNNING;
  DWORD waitHint = 0;
  // The setting for future transitions; pendingQueries is what remains of the current one.
  DWORD holdQueries = 0;
  DWORD pendingQueries = 0;
};

Stored Read() {
  Stored stored;
  RegistryKey key;
  // Without the key the defaults stand: a running service with no hint and no hold.
  if (key.Open(HKEY_LOCAL_MACHINE, kSpoolerKey) != ERROR_SUCCESS) return stored;
  key.ReadDword(u"State", stored.state);
  key.ReadDword(u"WaitHint", stored.waitHint);
  key.ReadDword(u"HoldQueries", stored.holdQueries);
  key.ReadDword(u"PendingQueries", stored.pendingQueries);
  return stored;
}

bool Write(const Stored& stored) {
  RegistryKey key;
  LONG result = key.Create(HKEY_LOCAL_MACHINE, kSpoolerKey);
  // The first failure skips the remaining values and becomes the last error; values written before
  // it stay.
  for (const auto& [name, value] :
       {std::pair{u"State", stored.state}, std::pair{u"WaitHint", stored.waitHint},
        std::pair{u"HoldQueries", stored.holdQueries}, std::pair{u"PendingQueries", stored.pendingQueries}})
    if (result == ERROR_SUCCESS) result = key.WriteDword(name, value);
  if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

bool IsPending(DWORD state) { return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING; }

// Moves to `settled`, through `pending` while a hold is set.
bool Transition(Stored& stored, DWORD pending, DWORD settled) {
  // With holdQueries 2 a stop stores SERVICE_STOP_PENDING and a count of 2; with 0 it stores
  // SERVICE_STOPPED at once.
  stored.state = stored.holdQueries != 0 ? pending : settled;
  stored.pendingQueries = stored.holdQueries;
  return Write(stored);
}

SERVICE_STATUS StatusOf(const Stored& stored) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = stored.state;
  // Matches ControlService, which accepts a stop only in the running state.
  status.dwControlsAccepted = stored.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWaitHint = IsPending(stored.state) ? stored.waitHint : 0;
  return status;
}

bool Allowed(const SC_HANDLE__* service, DWORD right) {
  // Every bit of the right must have been asked for when the handle was opened.
  if ((service->access & right) == right) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR, DWORD desiredAccess) {
  // Null and the empty name both mean this machine; any other name is answered as unreachable.
  if (machineName && *machineName) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  return NewHandle(true, desiredAccess);
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess) {
  if (!Find(manager, true)) return nullptr;
  if (!serviceName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (CompareNoCase(serviceName, u"Spooler") != 0) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return NewHandle(false, desiredAccess);
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  std::lock_guard lock(HandlesMutex());
  // The erase under the lock decides who deletes: a second close of the same handle finds nothing
  // and fails.
  if (Handles().erase(handle) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete handle;
  return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
  const SC_HANDLE__* found = Find(service, false);
  if (!found || !Allowed(found, SERVICE_QUERY_STATUS)) return FALSE;
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Stored stored = Read();
  *status = StatusOf(stored);
  // Each query of a held pending state counts down; the last one finds it settled.
  if (IsPending(stored.state) && stored.pendingQueries != kHoldForEver) {
    // The caller's status was filled in before this step. A count of 2 therefore gives two pending
    // answers: the first query stores 1, the second stores the settled state, and the third
    // reports it.
    if (stored.pendingQueries <= 1)
      stored.state = stored.state == SERVICE_STOP_PENDING ? SERVICE_STOPPED : SERVICE_RUNNING;
    stored.pendingQueries = stored.pendingQueries > 0 ? stored.pendingQueries - 1 : 0;
    Write(stored);
  }
  return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
  const SC_HANDLE__* found = Find(service, false);
  if (!found) return FALSE;
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Stored stored = Read();
  // Only reports: unlike QueryServiceStatus, it does not use up one of the held queries.
  if (control == SERVICE_CONTROL_INTERROGATE) {
    *status = StatusOf(stored);
    return TRUE;
  }
  if (control != SERVICE_CONTROL_STOP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Allowed(found, SERVICE_STOP)) return FALSE;
  if (stored.state == SERVICE_STOPPED) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  // Stopped was answered above, so this catches the pending and paused states.
  if (stored.state != SERVICE_RUNNING) {
    SetLastError(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    return FALSE;
  }
  if (!Transition(stored, SERVICE_STOP_PENDING, SERVICE_STOPPED)) return FALSE;
  *status = StatusOf(stored);
  return TRUE;
}

BOOL StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*) {
  const SC_HANDLE__* found = Find(service, false);
  if (!found || !Allowed(found, SERVICE_START)) return FALSE;
  Stored stored = Read();
  // Pending and paused states are refused here too, not only a running service.
  if (stored.state != SERVICE_STOPPED) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  return Transition(stored, SERVICE_START_PENDING, SERVICE_RUNNING) ? TRUE : FALSE;
}

DWORD SpoolerServiceState() { return Read().state; }

bool SetSpoolerServiceState(DWORD state) {
  // The state constants are consecutive, so two comparisons cover them all.
  if (state < SERVICE_STOPPED || state > SERVICE_PAUSED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Stored stored = Read();
  stored.state = state;
  // Restarts the countdown from the current hold. With no hold, a pending state is reported by one
  // query and then settles.
  stored.pendingQueries = IsPending(state) ? stored.holdQueries : 0;
  return Write(stored);
}

// The count applies from the next transition on, as pendingQueries is left alone; the hint shows
// at once if the state is already pending.
bool HoldSpoolerServicePending(DWORD queries, DWORD waitHint) {
  Stored stored = Read();
  stored.holdQueries = queries;
  stored.waitHint = waitHint;
  return Write(stored);
}

}  // namespace platform
