#pragma once

// The application's side of printing with the Windows names: printer DCs and information contexts
// over platform::gdi::PrinterDc, their documents, device capabilities, escapes and the drawing
// calls the suite's programs make. Handles are owned by the caller until DeleteDC/DeleteObject.
// Failures answer the documented result (0, FALSE or SP_ERROR) with the thread's last error. The
// calls a printer DC shares with memory DCs (fonts, text, SelectObject, DeleteObject, DeleteDC)
// are in dc_objects.h.
#include "platform/bitmap.h"
#include "platformgdi/dc_objects.h"
#include "platformgdi/printer_dc.h"

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};

struct XFORM {
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};

inline constexpr int SP_ERROR = -1;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr int GM_ADVANCED = 2;

// DeviceCapabilities queries.
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_COPIES = 18;

namespace platform::gdi {

// CreateDC("WINSPOOL" or null, queue, ignored port, DEVMODE or null); CreateIC the same for an
// information context.
PLATFORMGDI_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
PLATFORMGDI_API HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
PLATFORMGDI_API HDC ResetDCW(HDC dc, const DEVMODEW* devmode);
PLATFORMGDI_API int GetDeviceCaps(HDC dc, int index);
PLATFORMGDI_API int StartDocW(HDC dc, const DOCINFOW* info);
PLATFORMGDI_API int StartPage(HDC dc);
PLATFORMGDI_API int EndPage(HDC dc);
PLATFORMGDI_API int EndDoc(HDC dc);
PLATFORMGDI_API int AbortDoc(HDC dc);
// Asks the queue's interface module (DrvDeviceCapabilities): a count or value, -1 on failure.
PLATFORMGDI_API int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                        const DEVMODEW* devmode);
PLATFORMGDI_API int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);

PLATFORMGDI_API HPEN CreatePen(int style, int width, COLORREF color);
PLATFORMGDI_API HBRUSH CreateSolidBrush(COLORREF color);
PLATFORMGDI_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);

PLATFORMGDI_API int SetMapMode(HDC dc, int mode);
PLATFORMGDI_API BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old);
PLATFORMGDI_API BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old);
PLATFORMGDI_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINTL* old);
PLATFORMGDI_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINTL* old);
PLATFORMGDI_API BOOL SetWorldTransform(HDC dc, const XFORM* xform);
PLATFORMGDI_API int SetROP2(HDC dc, int rop2);
PLATFORMGDI_API int SetStretchBltMode(HDC dc, int mode);
PLATFORMGDI_API int SetBkMode(HDC dc, int mode);
PLATFORMGDI_API int SetPolyFillMode(HDC dc, int mode);
// Narrows the clip to the rectangle (logical units); NULLREGION (1) when nothing is left, after
// which nothing is drawn until the clip is set again.
PLATFORMGDI_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

PLATFORMGDI_API BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);
PLATFORMGDI_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
PLATFORMGDI_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
PLATFORMGDI_API BOOL MoveToEx(HDC dc, int x, int y, POINTL* old);
PLATFORMGDI_API BOOL LineTo(HDC dc, int x, int y);
// 24 bpp and 1 bpp (two colour table entries) BI_RGB bitmaps; answers the scan lines drawn, 0 on failure.
PLATFORMGDI_API int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy,
                                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

}  // namespace platform::gdi

using platform::gdi::AbortDoc;
using platform::gdi::CreateDCW;
using platform::gdi::CreateHatchBrush;
using platform::gdi::CreateICW;
using platform::gdi::CreatePen;
using platform::gdi::CreateSolidBrush;
using platform::gdi::DeviceCapabilitiesW;
using platform::gdi::Ellipse;
using platform::gdi::EndDoc;
using platform::gdi::EndPage;
using platform::gdi::ExtEscape;
using platform::gdi::GetDeviceCaps;
using platform::gdi::IntersectClipRect;
using platform::gdi::LineTo;
using platform::gdi::MoveToEx;
using platform::gdi::PatBlt;
using platform::gdi::Rectangle;
using platform::gdi::ResetDCW;
using platform::gdi::SetBkMode;
using platform::gdi::SetMapMode;
using platform::gdi::SetPolyFillMode;
using platform::gdi::SetROP2;
using platform::gdi::SetStretchBltMode;
using platform::gdi::SetViewportExtEx;
using platform::gdi::SetViewportOrgEx;
using platform::gdi::SetWindowExtEx;
using platform::gdi::SetWindowOrgEx;
using platform::gdi::SetWorldTransform;
using platform::gdi::StartDocW;
using platform::gdi::StartPage;
using platform::gdi::StretchDIBits;
