/*
 * Repairs settings in place: port 0 and time-outs outside the limits take their defaults, the
 * limits themselves being valid. LoadSettings writes back when this returns true.
 */
#include "findhawk_settings.h"

#include "tavfhawk/findhawk_file.h"

bool FindhawkSettings::Normalize() {
  bool replaced = false;
  const auto port = [&](WORD& value) {
    if (value == 0) {
      value = findhawk::kDefaultPort;
      replaced = true;
    }
  };
  const auto timeout = [&](INT& value) {
    if (value < findhawk::kMinTimeout || value > findhawk::kMaxTimeout) {
      value = findhawk::kDefaultTimeout;
      replaced = true;
    }
  };
  port(SendPort);
  port(ReceivePort);
  timeout(SendTimeout);
  timeout(ReceiveTimeout);
  return replaced;
}
