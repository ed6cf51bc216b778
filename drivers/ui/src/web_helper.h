#pragma once

// The fax build's web port monitor helper (qelweb, outside the system).
#include "platform/types.h"

namespace qx71xpui {

// Unless the user is SYSTEM, starts the helper from the system folder; the result is not checked.
void StartWebHelper();
// Ends the helper whose id is stored under the monitor's key, only when that process runs the
// helper of the system folder; whether it was ended.
BOOL TerminateWebMonitorHelper();

}  // namespace qx71xpui
