#pragma once

// DeviceCapabilities of the build's queues: papers, bins, resolutions, extents and the fixed
// answers, from the working paper table and the installed options of the cached settings.
#include <string>

#include "platform/spooler_types.h"

namespace qx71xpui {

DWORD DeviceCapabilities(HANDLE printer, const std::u16string& deviceName, WORD capability, void* output,
                         DEVMODEW* devmode);

}  // namespace qx71xpui
