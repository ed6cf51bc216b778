#pragma once

// Playing a recorded page to a driver's surface: operations that miss the visible part of the
// band are not made; the rest are shifted by the band origin, clipped to the band and handed down
// the fallback chain of their kind (the driver's hook first, the engine's service last).
#include "host/display_list.h"
#include "host/driver_module.h"

namespace platform::gdi {

struct PlaybackTarget {
  SURFOBJ* so = nullptr;
  FLONG hooks = 0;
  FLONG caps = 0;  // DEVINFO flGraphicsCaps
  const DriverModule* driver = nullptr;
  // The mode of the device's default palette (DEVINFO hpalDefault); a PAL_RGB or PAL_BGR device
  // takes colours as such values whatever its surface's format, other devices in that format.
  ULONG paletteMode = 0;
};

// Plays `page` onto the band of the page at `origin` (the surface's size); false when a call at the
// end of a chain failed.
PLATFORMGDI_API bool PlayBand(const DisplayList& page, const PlaybackTarget& target, POINTL origin);

}  // namespace platform::gdi
