// qelweb: stores its process id under the web port monitor's key, then waits for SIGTERM and
// ends with exit code 0.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/paths.h"
#include "platform/registry.h"
#include "qelweb/qelweb.h"

int main() {
  if (platform::ReportRefusedRoot("qelweb")) return 1;
  // Blocked before the id is published, so an end asked at once is not lost.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, qelweb::kMonitorKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::fputs("qelweb: the monitor's key cannot be opened\n", stderr);
    return 1;
  }
  const DWORD id = static_cast<DWORD>(::getpid());
  const LONG stored =
      RegSetValueExW(key, qelweb::kProcessIdValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id));
  RegCloseKey(key);
  if (stored != ERROR_SUCCESS) {
    std::fputs("qelweb: the process id cannot be stored\n", stderr);
    return 1;
  }
  int signal = 0;
  sigwait(&ending, &signal);
  return 0;
}
