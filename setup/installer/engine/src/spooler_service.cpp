/*
 * Stops and starts the print spooler and waits until it has reached the wanted state. Open must
 * succeed first; its handle stays in service_ until Close. Stop and Start each give Run a step and
 * a target state, and Run repeats the step and the wait after a failure.
 */
#include "rollout/spooler_service.h"

#include <algorithm>

#include "platform/error.h"

namespace rollout {
namespace {

// A wait hint of 0 would otherwise add nothing to the time slept, and the limit would never be
// reached.
constexpr DWORD kShortestSleep = 100;

HRESULT LastErrorResult() { return HRESULT_FROM_WIN32(GetLastError()); }

}  // namespace

HRESULT SpoolerService::Open() {
  Close();
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return LastErrorResult();
  service_ = OpenServiceW(manager, u"Spooler", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS);
  // The error is read before the manager is closed, since that call may change it.
  const HRESULT result = service_ ? S_OK : LastErrorResult();
  CloseServiceHandle(manager);
  return result;
}

void SpoolerService::Close() {
  if (service_) CloseServiceHandle(service_);
  service_ = nullptr;
}

HRESULT SpoolerService::Stop() { return Run(&SpoolerService::StopStep, SERVICE_STOPPED); }

HRESULT SpoolerService::Start() { return Run(&SpoolerService::StartStep, SERVICE_RUNNING); }

HRESULT SpoolerService::Run(HRESULT (SpoolerService::*step)(SERVICE_STATUS&), DWORD wanted) {
  HRESULT result = E_FAIL;
  // Even with a retryCount of 0 there is one attempt.
  for (DWORD attempt = 0; attempt <= retryCount && FAILED(result); ++attempt) {
    if (!service_) return E_HANDLE;
    SERVICE_STATUS status{};
    result = (this->*step)(status);
    if (SUCCEEDED(result) && status.dwCurrentState != wanted) result = WaitForState(wanted);
  }
  return result;
}

HRESULT SpoolerService::StopStep(SERVICE_STATUS& status) {
  if (!QueryServiceStatus(service_, &status)) return LastErrorResult();
  // A service already stopping gets no second request; Run waits for it.
  if (status.dwCurrentState != SERVICE_RUNNING) return S_OK;
  return ControlService(service_, SERVICE_CONTROL_STOP, &status) ? S_OK : LastErrorResult();
}

HRESULT SpoolerService::StartStep(SERVICE_STATUS& status) {
  if (!QueryServiceStatus(service_, &status)) return LastErrorResult();
  if (status.dwCurrentState != SERVICE_STOPPED) return S_OK;
  return StartServiceW(service_, 0, nullptr) ? S_OK : LastErrorResult();
}

HRESULT SpoolerService::WaitForState(DWORD state) {
  DWORD slept = 0;
  for (;;) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service_, &status)) return LastErrorResult();
    if (status.dwCurrentState == state) return S_OK;
    const DWORD sleep = std::max(status.dwWaitHint, kShortestSleep);
    // Checked before sleeping, so the total can pass waitLimit by one sleep.
    if (slept > waitLimit) return E_FAIL;
    clock_.SleepFor(platform::Clock::Duration(sleep));
    slept += sleep;
  }
}

}  // namespace rollout
