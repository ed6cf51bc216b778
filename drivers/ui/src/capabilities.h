#pragma once

// DeviceCapabilities of the build's queues: papers, bins, resolutions, extents and the fixed
// answers, from the working paper table and the installed options of the cached settings.
#include <string>

#include "platform/spooler_types.h"

namespace qx71xpui {

// "[" width "x" length " " unit "]" of a custom paper in its own units (hundredths of an inch or
// tenths of a millimetre); the unit is empty without a UI text source.
std::u16string FormatPaperSize(bool inches, INT width, INT length);

DWORD DeviceCapabilities(HANDLE printer, const std::u16string& deviceName, WORD capability, void* output,
                         DEVMODEW* devmode);

}  // namespace qx71xpui
