#pragma once

// An application's printer DC: a queue's graphics driver loaded and enabled for one DC, documents
// and pages handed to it in the order drivers are written against. Drawing calls are recorded per
// page as device-space operations and played to the driver at EndPage, once, or once per band on
// a banding surface, through the engine's fallbacks where the driver does not hook a call or
// refuses it. On a queue the spooler renders (printer data "EmfDespoolingSetting" 1) the DC keeps
// an information-only PDEV, answers the device sizes of the despool program's DC that plays its
// pages, and writes each page into the job as a journal page instead: a frame of
// the page's HORZRES and VERTRES, its length and the page (four-byte little-endian fields). Errors throw
// HostError-derived std::runtime_error with a Windows error (Error()).
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/spooler_types.h"
#include "platformgdi/ddi.h"
#include "platformgdi/engine.h"
#include "platformgdi/text_metrics.h"

namespace platform::gdi {

// A failure of a DC call, with the Windows error it stands for.
class PLATFORMGDI_API DcError : public std::runtime_error {
 public:
  DcError(DWORD error, const std::string& what) : std::runtime_error(what), error_(error) {}
  DWORD Error() const { return error_; }

 private:
  DWORD error_;
};

// GetDeviceCaps indexes.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;
inline constexpr ULONG PS_SOLID = 0;
inline constexpr ULONG PS_DASH = 1;
inline constexpr ULONG PS_NULL = 5;
inline constexpr int OPAQUE = 2;
inline constexpr int TRANSPARENT = 1;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

struct LogPen {
  ULONG style = PS_SOLID;
  double width = 0;  // logical units; 0 is a cosmetic one-pixel pen
  COLORREF color = 0;
};

// A bitmap an application draws, top-down, shared by every page and band that shows it: 24 bpp
// rows, blue first, or 1 bpp rows, the leftmost pixel in the high bit, drawn in two colours.
struct Image {
  LONG width = 0, height = 0;
  std::vector<BYTE> bgr;                      // the rows, each padded to 4 bytes
  ULONG format = BMF_24BPP;                   // or BMF_1BPP
  COLORREF colors[2] = {0x000000, 0xFFFFFF};  // BMF_1BPP: the colours of 0 and 1 bits
};

// Bytes of one row of the image.
inline std::size_t ImageStride(const Image& image) {
  const std::size_t bits = std::size_t(image.width) * (image.format == BMF_1BPP ? 1 : 24);
  return (bits + 31) / 32 * 4;
}

struct LogBrush {
  enum class Kind { kSolid, kHatch, kNull, kPattern } kind = Kind::kSolid;
  COLORREF color = 0xFFFFFF;
  ULONG hatch = HS_CROSS;
  std::shared_ptr<const Image> pattern{};  // kPattern: the bitmap tiled over what the brush paints
};

struct PointD {
  double x = 0, y = 0;
};

class PLATFORMGDI_API PrinterDc {
 public:
  // CreateDC on a queue: its graphics driver with `devmode` (nullptr: the queue's default).
  // `informationOnly` makes an information context (no documents). `despooler`: the despooler's DC,
  // which renders on the driver whatever the queue's despooling value says.
  PrinterDc(const std::u16string& queue, const DEVMODEW* devmode, bool informationOnly = false,
            platform::Clock& clock = platform::SystemClock(), bool despooler = false);
  ~PrinterDc();
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;

  // GetDeviceCaps: HORZRES, VERTRES, LOGPIXELSX ... from the driver's GDIINFO.
  int DeviceCaps(int index) const;
  const GDIINFO& GdiInfo() const;

  // Documents. StartDoc answers the spooler's job id.
  DWORD StartDoc(const std::u16string& name);
  void StartPage();
  void EndPage();
  void EndDoc();
  void AbortDoc();
  // ResetDC between pages: a new PDEV and surface for `devmode`, the document carried on. On a
  // journal DC the pages that follow carry `devmode` and the despooler resets its DC to it.
  void Reset(const DEVMODEW& devmode);
  ULONG Escape(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out);
  // The despooler's side of journal printing: a journal page recorded at `recorded` pixels
  // (HORZRES, VERTRES) drawn into the open page, fitted to this device. A damaged page throws
  // DcError with ERROR_INVALID_DATA and draws nothing.
  void PlayJournalPage(std::span<const BYTE> bytes, SIZEL recorded);

  // State used by the drawing calls that follow; the Set calls of modes answer the previous mode.
  int SetMapMode(int mode);
  void SetWindowOrg(LONG x, LONG y);
  void SetWindowExt(LONG cx, LONG cy);
  void SetViewportOrg(LONG x, LONG y);
  void SetViewportExt(LONG cx, LONG cy);
  void SetWorldTransform(const XFORML& xform);
  void SelectPen(const LogPen& pen);
  void SelectBrush(const LogBrush& brush);
  int SetRop2(int rop2);
  int SetBkMode(int mode);
  // The text colour (glyphs, underline and strike-out) and the background colour (an ETO_OPAQUE
  // rectangle) of the text that follows; black and white at first. Each Set answers the colour it
  // replaces.
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  COLORREF TextColor() const;
  COLORREF BkColor() const;
  int SetPolyFillMode(int mode);
  int SetStretchMode(int mode);
  // Clip rectangles in device pixels; none: no clipping.
  void SetClipRects(const std::vector<RECTL>& rects);
  // Narrows the clip region to a rectangle in logical units; answers NULLREGION (1) when nothing
  // is left, after which nothing is drawn until the clip is set again, else SIMPLEREGION (2) or
  // COMPLEXREGION (3).
  int IntersectClipRect(LONG left, LONG top, LONG right, LONG bottom);

  // Drawing in logical units.
  void PatBlt(LONG x, LONG y, LONG cx, LONG cy, BYTE rop3);
  void FillRect(const RECTL& rect, const LogBrush& brush);
  void Rectangle(LONG left, LONG top, LONG right, LONG bottom);
  void Ellipse(LONG left, LONG top, LONG right, LONG bottom);
  void MoveTo(LONG x, LONG y);
  void LineTo(LONG x, LONG y);
  // A path of figures (each a polyline, closed or not), filled and/or stroked.
  void Polygon(const std::vector<PointD>& points, bool fill, bool stroke);
  void StretchDIBits(const RECTL& target, const RECTL& source, std::shared_ptr<const Image> image, BYTE rop3);

  // Text. The selected font is realized for the device (its resolution, its driver's own fonts).
  void SelectFont(const LOGFONTW& lf);
  FONTOBJ* Font();
  const LOGFONTW& LogFont() const;
  // ExtTextOut: (x, y) is the top of the cell in logical units; `dx` (may be null) the advances.
  void TextOut(LONG x, LONG y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform::gdi
