#pragma once

// The device surface of the PCL drivers and its band stepping. The surface holds no pixels: every
// drawing call is hooked and turned into printer commands. A page is drawn in one pass on a surface
// as tall as the printable page, or, when the job asks for banding, in bands of 1100 lines that the
// engine plays one after another; the drawing code shifts its output by the band's origin.
#include "platformgdi/ddi.h"

namespace pcl {

inline constexpr LONG kBandHeight = 1100;

// The calls each driver hooks: bit blocks, stretches, text, strokes, fills and copies; kodoxl also
// strokes-and-fills and lines.
inline constexpr FLONG kKodo5eHooks =
    HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_COPYBITS;
inline constexpr FLONG kKodoxlHooks = kKodo5eHooks | HOOK_STROKEANDFILLPATH | HOOK_LINETO;
static_assert(kKodo5eHooks == 0x46B && kKodoxlHooks == 0x5EB);

// The surface fields of a device context.
struct BandSurface {
  HSURF surface;
  ULONG surfaceFormat;  // BMF_24BPP
  LONG pageWidth;       // printable size in dots
  LONG pageHeight;
  HDEV engineDevice;
  BOOL banding;       // the job's DEVMODE asks for bands
  POINTL bandOrigin;  // the band being drawn
  RECTL bandRect;
};

// The page row of the current band's top: 0 on an unbanded page. (Bands start at multiples of
// kBandHeight.)
inline LONG BandTop(const BandSurface& state) { return state.banding ? state.bandRect.top : 0; }

// Creates the device surface (its handle is `context`), pageWidth wide and one band or the whole
// page tall, marks it as banding when asked, and hooks the driver's calls. Null on failure, with
// nothing left behind.
HSURF EnableBandSurface(BandSurface& state, DHSURF context, FLONG hooks);
void DisableBandSurface(BandSurface& state);

// The first band: origin (0, 0).
void StartBanding(BandSurface& state, POINTL* origin);

// Steps to the next band and answers false; when the page has no more bands, answers true with
// the origin (-1, -1) and the first band made current again: the caller then sends the page.
bool NextBand(BandSurface& state, POINTL* origin);

}  // namespace pcl
