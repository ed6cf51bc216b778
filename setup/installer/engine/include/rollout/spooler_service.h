#pragma once

// The print spooler service, stopped and started again around the removal of a driver package.
// Each step is retried; a step waits for the state it asked for, sleeping the wait hint the service
// gives (at least 100 ms) on the clock, until the wait limit has passed.
#include "platform/clock.h"
#include "platform/service_control.h"
#include "platform/types.h"

namespace rollout {

class SpoolerService {
 public:
  explicit SpoolerService(platform::Clock& clock = platform::SystemClock()) : clock_(clock) {}
  ~SpoolerService() { Close(); }
  SpoolerService(const SpoolerService&) = delete;
  SpoolerService& operator=(const SpoolerService&) = delete;

  // Opens "Spooler" to stop, start and query it; S_OK or the system error as a result.
  HRESULT Open();
  // Stops a running spooler and waits until it has stopped; one that is not running is not
  // controlled (a pending one is waited for). E_HANDLE when not open, E_FAIL past the limit.
  HRESULT Stop();
  // Starts a stopped spooler and waits until it runs, as Stop does.
  HRESULT Start();
  void Close();

  DWORD waitLimit = 8000;  // milliseconds
  DWORD retryCount = 8;

 private:
  HRESULT StopStep(SERVICE_STATUS& status);
  HRESULT StartStep(SERVICE_STATUS& status);
  HRESULT WaitForState(DWORD state);
  HRESULT Run(HRESULT (SpoolerService::*step)(SERVICE_STATUS&), DWORD wanted);

  platform::Clock& clock_;
  SC_HANDLE service_ = nullptr;
};

}  // namespace rollout
