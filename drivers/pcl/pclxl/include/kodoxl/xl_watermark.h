#pragma once

// kodoxl's watermark at the end of a page: the text in the printer's own face with spacings from
// its metrics when the face (with " Bold" and " Italic" added by the settings) is resident on this
// code page, else downloaded from the engine's TrueType font. Once a face was not found resident,
// every later watermark of the device context takes the download.
#include <cstdint>

#include "pclcommon/pdev.h"

namespace kodoxl {

// Draws the watermark of the current page with the job's settings; what cannot be drawn is left
// out silently. `sizeDots` is the size in points at the job's resolution.
void PrintXlWatermark(pcl::PclPdev& pdev, int32_t angle, BYTE greyLevel, const WCHAR* faceName, float sizeDots,
                      const WCHAR* text);

// The brush grey (0 black, 255 white) of the watermark's density setting, drawn as kodo5e draws the
// same setting: 255 solid black, 0 solid white, and between them the grey of kodo5e's pattern of
// level density / 2 (0 black to 127 white).
BYTE XlWatermarkGrey(int32_t density);

// The page end's watermark: the raster operation of the background switch, then the watermark,
// when it is on and this page carries it.
void WriteXlPageWatermark(pcl::PclPdev& pdev);

}  // namespace kodoxl
