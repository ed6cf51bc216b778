#pragma once

// kodoxl's text output on the device context: a run in a resident font, in a soft font the driver
// downloads (the TrueType outlines, or the engine's glyph bitmaps), or as one image a glyph.
#include <cstdint>

#include "pclcommon/pdev.h"
#include "platformgdi/ddi.h"
#include "platformgdi/ddi_text.h"

namespace kodoxl {

// DrvTextOut's work once the surface's context is found.
BOOL XlTextOut(pcl::PclPdev& pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
               BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush);

}  // namespace kodoxl
