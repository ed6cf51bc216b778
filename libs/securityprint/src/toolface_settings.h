#pragma once

// The settings of the security print test, read from HKEY_LOCAL_MACHINE
// "SOFTWARE\Pellan\Toolface" (see securityprint/toolface.h); a missing value reads as its
// default.
#include <chrono>
#include <cstdint>

namespace toolface {

struct ToolfaceSettings {
  std::uint16_t rawPort = 9100;
  std::chrono::milliseconds waitTimeout{30000};
  std::chrono::milliseconds pollInterval{500};
  int sendTimeoutSeconds = 30;
};

ToolfaceSettings ReadToolfaceSettings();

}  // namespace toolface
