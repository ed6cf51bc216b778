#pragma once

// The recorder driver's own exports, beside the driver entries: how it is set up and what it
// wrote. Settings are "key=value" pairs joined by ';':
//   page=WxH    page size in pixels (default 400x300), dpi=N (default 100)
//   band=N      band height (0: no banding, the default)
//   hooks=0xN   the drawing calls its surface hooks (default every one)
//   fail=A+B    entries that answer FALSE (DrvBitBlt, DrvStartDoc, DrvEnablePDEV ...)
//   devmode=1   DrvEnablePDEV also writes the DEVMODE's paper, copies and resolution
//   log=PATH    also append every line to PATH
//   pages=DIR   write each page sent (unbanded) as DIR/page-N.ppm
// The settings in the environment variable GDIRECORDER apply when the driver is enabled.
// DrvTextOut's line names its brushes' colours (fore=RRGGBB, back=RRGGBB) only where they are not
// black text on a white opaque rectangle.
#include "platformgdi/ddi.h"

SUITE_EXPORT void RecorderConfigure(const char* settings);
// The lines written since the last RecorderClear, each ending in '\n'. Valid until the next call.
SUITE_EXPORT const char* RecorderLog();
SUITE_EXPORT void RecorderClear();

using PFN_RecorderConfigure = decltype(&RecorderConfigure);
using PFN_RecorderLog = decltype(&RecorderLog);
using PFN_RecorderClear = decltype(&RecorderClear);
