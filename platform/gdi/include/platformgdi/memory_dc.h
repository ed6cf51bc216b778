#pragma once

// Memory device contexts for applications (CreateCompatibleDC(NULL)): a screen-like context of
// 96 dpi in MM_TEXT that holds a font and a bitmap and draws text into the bitmap. Fonts come from
// the engine's catalog (fonts.h). A new context holds a 1 x 1 one-bit bitmap and the default face;
// SelectObject takes fonts from CreateFontIndirectW and bitmaps from EngCreateBitmap. Text is
// drawn in the text colour, an ETO_OPAQUE rectangle in the background colour (dc_objects.h);
// underline and strike-out are drawn with the text.
// The calls it shares with printer DCs are in dc_objects.h.
#include "platformgdi/dc_objects.h"

namespace platform::gdi {

// Only a null hdc (a context compatible with the screen) is taken.
PLATFORMGDI_API HDC CreateCompatibleDC(HDC hdc);

using PFN_CreateCompatibleDC = decltype(&CreateCompatibleDC);

}  // namespace platform::gdi

using platform::gdi::CreateCompatibleDC;
