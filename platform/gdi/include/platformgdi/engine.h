#pragma once

// The engine's side that the GDI host (and the test kit) uses to make the objects a driver
// receives: devices with their driver entries, colour translations, brushes, clip regions and
// transforms. Drivers never call these; they see the objects through ddi.h.
#include <functional>
#include <vector>

#include "platformgdi/ddi.h"

#define PLATFORMGDI_API __attribute__((visibility("default")))

namespace platform::gdi {

// The numbers of a device the engine needs of its GDIINFO: cosmetic style steps.
struct StyleSteps {
  LONG x = 1;
  LONG y = 1;
  LONG den = 1;
};

// A device: the driver's PDEV and its entry table (the engine calls DrvCopyBits and
// DrvRealizeBrush through it). The table is copied. Null when the table is malformed.
PLATFORMGDI_API HDEV CreateDevice(DHPDEV dhpdev, const DRVENABLEDATA& driver, StyleSteps steps = {});
PLATFORMGDI_API void DeleteDevice(HDEV hdev);
// The job of the device is cancelled: EngCheckAbort answers TRUE for its surfaces from now on.
PLATFORMGDI_API void SetDeviceAborted(HDEV hdev, bool aborted);
// Asked by EngCheckAbort while the device is not aborted: true aborts it (a job cancelled elsewhere).
PLATFORMGDI_API void SetDeviceAbortCheck(HDEV hdev, std::function<bool()> check);

// A colour translation from a source palette to a target palette (either may be null: the default
// palette of the format). The table (pulXlate) is filled for indexed sources.
PLATFORMGDI_API XLATEOBJ* CreateXlate(HPALETTE source, ULONG sourceFormat, HPALETTE target, ULONG targetFormat);
PLATFORMGDI_API void DeleteXlate(XLATEOBJ* pxlo);

// Brushes for a target surface. Colours are values in the target's format (an index, or 0x00RRGGBB
// on 24 and 32 bpp). A hatch draws its lines in `foreground`, the rest in `background`; a pattern
// brush tiles the pattern surface (translated with pxlo) from the brush origin.
PLATFORMGDI_API BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color);
PLATFORMGDI_API BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG iHatch, ULONG foreground, ULONG background);
PLATFORMGDI_API BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* pxlo);
PLATFORMGDI_API void DeleteBrush(BRUSHOBJ* pbo);

// Sets a clip object (from EngCreateClip) to the union of rectangles, or to trivial (no clipping).
// Complexities follow: one rectangle is DC_RECT/FC_RECT, more DC_COMPLEX (FC_RECT4 up to four).
PLATFORMGDI_API void SetClipRectangles(CLIPOBJ* pco, const std::vector<RECTL>& rectangles);
PLATFORMGDI_API void SetClipTrivial(CLIPOBJ* pco, const RECTL& bounds);

// A world-to-device transform for EngStrokePath.
PLATFORMGDI_API XFORMOBJ* CreateXform(const XFORML& xform);
PLATFORMGDI_API void DeleteXform(XFORMOBJ* pxo);

// Bits per pixel of a bitmap format, 0 for formats without plain rows (RLE, JPEG ...).
PLATFORMGDI_API int BitsPerPixel(ULONG format);

// Whether a colour (0x00BBGGRR) counts as white on a one-bit target: (3R + 6G + B) / 10 >= 128.
PLATFORMGDI_API bool IsWhite(ULONG rgb);

// A copy of the path with every Bezier flattened to lines within a quarter pixel, for drivers
// without the Bezier capability. Freed with EngDeletePath.
PLATFORMGDI_API PATHOBJ* FlattenPath(PATHOBJ* ppo);

}  // namespace platform::gdi
