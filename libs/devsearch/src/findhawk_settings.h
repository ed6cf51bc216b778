#pragma once

// The search settings of Findhawk.ini's "Application" section as the library holds them.
#include <cstdint>

#include "platform/types.h"

struct FindhawkSettings {
  WORD SendPort = 0;
  WORD ReceivePort = 0;
  INT SendTimeout = 0;     // seconds
  INT ReceiveTimeout = 0;  // seconds; also the span of the progress bar

  // Replaces a port of 0 by the default port and a time-out outside 1 to 60 seconds by 4;
  // true when anything was replaced.
  bool Normalize();
};
