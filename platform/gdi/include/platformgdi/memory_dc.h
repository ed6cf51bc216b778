#pragma once

// Memory device contexts for applications (CreateCompatibleDC(NULL)): a screen-like context of
// 96 dpi in MM_TEXT that holds a font and a bitmap and draws text into the bitmap. Fonts come from
// the engine's catalog (fonts.h). A new context holds a 1 x 1 one-bit bitmap and the default face;
// SelectObject takes fonts from CreateFontIndirectW and bitmaps from EngCreateBitmap. Text is
// drawn in black, an ETO_OPAQUE rectangle in white; underline and strike-out are drawn with it.
//
// Handles are checked: a handle these calls did not make, or one already deleted, is refused
// (FALSE, null or GDI_ERROR) with ERROR_INVALID_HANDLE.
#include "platformgdi/text_metrics.h"

using HDC = struct HDC__*;
using HGDIOBJ = void*;
using HFONT = struct HFONT__*;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

namespace platform::gdi {

// Only a null hdc (a context compatible with the screen) is taken.
PLATFORMGDI_API HDC CreateCompatibleDC(HDC hdc);
PLATFORMGDI_API BOOL DeleteDC(HDC hdc);
PLATFORMGDI_API HFONT CreateFontIndirectW(const LOGFONTW* lf);
// Deletes a font that no context holds.
PLATFORMGDI_API BOOL DeleteObject(HGDIOBJ object);
// The object it replaces, or null.
PLATFORMGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// The run's baseline starts at (x, y) less the ascent: (x, y) is the top of the cell, as with TA_TOP.
PLATFORMGDI_API BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                 const INT* dx);
PLATFORMGDI_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, INT count, SIZE* size);
PLATFORMGDI_API BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm);
PLATFORMGDI_API UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* otm);
PLATFORMGDI_API DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, PVOID buffer, DWORD size);

// The font object of the context's selected font (for drivers' and tests' use of FONTOBJ calls).
PLATFORMGDI_API FONTOBJ* SelectedFontObject(HDC hdc);

using PFN_CreateCompatibleDC = decltype(&CreateCompatibleDC);
using PFN_CreateFontIndirectW = decltype(&CreateFontIndirectW);
using PFN_SelectObject = decltype(&SelectObject);
using PFN_GetFontData = decltype(&GetFontData);

}  // namespace platform::gdi

using platform::gdi::CreateCompatibleDC;
using platform::gdi::CreateFontIndirectW;
using platform::gdi::DeleteDC;
using platform::gdi::DeleteObject;
using platform::gdi::ExtTextOutW;
using platform::gdi::GetFontData;
using platform::gdi::GetOutlineTextMetricsW;
using platform::gdi::GetTextExtentPoint32W;
using platform::gdi::GetTextMetricsW;
using platform::gdi::SelectObject;
