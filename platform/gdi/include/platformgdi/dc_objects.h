#pragma once

// The Windows-name calls every device context answers, whatever its kind (a printer DC or
// information context from printer_gdi.h, a memory DC from memory_dc.h): fonts, selecting and
// deleting objects, deleting the context, and text. One table holds every handle, so each call
// tells a printer DC from a memory DC and a pen from a font, and refuses a handle it did not make
// or one already deleted (FALSE, null or GDI_ERROR with ERROR_INVALID_HANDLE).
//
// Every context starts with the default font (the default face of the catalog). SelectObject
// answers the object of the same kind it replaces (null for a kind never selected); a kind the
// context does not hold is refused. DeleteObject refuses an object a context still holds.
#include "platformgdi/text_metrics.h"

using HDC = struct HDC__*;
using HGDIOBJ = void*;
using HPEN = struct HPEN__*;
using HBRUSH = struct HBRUSH__*;
using HFONT = struct HFONT__*;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

namespace platform::gdi {

PLATFORMGDI_API BOOL DeleteDC(HDC hdc);
PLATFORMGDI_API HFONT CreateFontIndirectW(const LOGFONTW* lf);
PLATFORMGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
PLATFORMGDI_API BOOL DeleteObject(HGDIOBJ object);

// The run's baseline starts at (x, y) less the ascent: (x, y) is the top of the cell, as with TA_TOP.
PLATFORMGDI_API BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                 const INT* dx);
// The text colour (glyphs, underline, strike-out) and the background colour (an ETO_OPAQUE
// rectangle) of the text that follows: black and white in a new context. DrvTextOut gets them as
// its foreground and opaque brushes. The Set forms answer the colour replaced, CLR_INVALID on a
// bad handle, as the Get forms do.
PLATFORMGDI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
PLATFORMGDI_API COLORREF SetBkColor(HDC hdc, COLORREF color);
PLATFORMGDI_API COLORREF GetTextColor(HDC hdc);
PLATFORMGDI_API COLORREF GetBkColor(HDC hdc);

PLATFORMGDI_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, INT count, SIZE* size);
PLATFORMGDI_API BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm);
PLATFORMGDI_API UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* otm);
PLATFORMGDI_API DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, PVOID buffer, DWORD size);

// The font object of the context's selected font (for drivers' and tests' use of FONTOBJ calls).
PLATFORMGDI_API FONTOBJ* SelectedFontObject(HDC hdc);

using PFN_CreateFontIndirectW = decltype(&CreateFontIndirectW);
using PFN_SelectObject = decltype(&SelectObject);
using PFN_GetFontData = decltype(&GetFontData);

}  // namespace platform::gdi

using platform::gdi::CreateFontIndirectW;
using platform::gdi::DeleteDC;
using platform::gdi::DeleteObject;
using platform::gdi::ExtTextOutW;
using platform::gdi::GetBkColor;
using platform::gdi::GetFontData;
using platform::gdi::GetOutlineTextMetricsW;
using platform::gdi::GetTextColor;
using platform::gdi::GetTextExtentPoint32W;
using platform::gdi::GetTextMetricsW;
using platform::gdi::SelectObject;
using platform::gdi::SetBkColor;
using platform::gdi::SetTextColor;
