/*
 * Answers printer calls made by handle. Create puts a PrinterContext into the context table, and
 * later calls look it up through Dc and pass their arguments on to the PrinterDc inside it.
 * Arguments are checked in the body handed to GuardExport or Call, where a bad one throws DcError
 * before the PrinterDc is touched. Pens and brushes are plain records stored through AddObject and
 * belong to no context when made. StretchDIBits does the most work of its own: it copies the
 * caller's bitmap into a top-down Image before drawing.
 */
#include "platformgdi/printer_gdi.h"

#include <algorithm>
#include <utility>

#include "dc_table.h"
#include "platform/export_guard.h"
#include "platformgdi/engine.h"

namespace platform::gdi {

namespace {

// A printer DC or information context in the table of contexts.
class PrinterContext final : public DeviceContext {
 public:
  PrinterContext(LPCWSTR device, const DEVMODEW* devmode, bool informationOnly)
      : dc(device, devmode, informationOnly) {}
  void SelectPen(const LogPen& pen) override { dc.SelectPen(pen); }
  void SelectBrush(const LogBrush& brush) override { dc.SelectBrush(brush); }
  void SelectFont(const LOGFONTW& lf) override { dc.SelectFont(lf); }
  FONTOBJ* Font() override { return dc.Font(); }
  const LOGFONTW& LogFont() const override { return dc.LogFont(); }
  void TextOut(INT x, INT y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx) override {
    dc.TextOut(x, y, options, rect, text, count, dx);
  }
  COLORREF SetTextColor(COLORREF color) override { return dc.SetTextColor(color); }
  COLORREF SetBkColor(COLORREF color) override { return dc.SetBkColor(color); }
  COLORREF TextColor() const override { return dc.TextColor(); }
  COLORREF BkColor() const override { return dc.BkColor(); }

  // Public so that Dc can hand out the PrinterDc itself, which the page, mapping and drawing calls
  // need beyond the overrides above.
  PrinterDc dc;
};

// Returns a reference into the table's context, so use it within the call and do not keep it. No
// caller tests the result, so each relies on a failed lookup not returning here.
PrinterDc& Dc(HDC dc) { return FindDcOf<PrinterContext>(dc).dc; }

// The null check comes first, so no context is built or added to the table without a device name.
HDC Create(LPCWSTR device, const DEVMODEW* devmode, bool informationOnly) {
  return GuardExport(
      [&] {
        if (device == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no device");
        return AddDc(std::make_unique<PrinterContext>(device, devmode, informationOnly));
      },
      Failed(HDC(nullptr)));
}

// For calls whose PrinterDc method gives no result to pass on: reaching the end of the body counts
// as success and answers 1, while failure is SP_ERROR.
template <class Body>
int Job(Body&& body) {
  return GuardExport(
      [&] {
        body();
        return 1;
      },
      Failed(SP_ERROR));
}

}  // namespace

// Only the device name and the DEVMODE take part; the two unnamed strings are ignored.
HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, false); }
HDC CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, true); }

// The context is reset in place, so the caller gets the same handle back and existing copies of it
// stay usable. The DEVMODE is passed by reference, hence the null check before it.
HDC ResetDCW(HDC dc, const DEVMODEW* devmode) {
  return GuardExport(
      [&] {
        if (devmode == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no DEVMODE");
        Dc(dc).Reset(*devmode);
        return dc;
      },
      Failed(HDC(nullptr)));
}

int GetDeviceCaps(HDC dc, int index) {
  return GuardExport([&] { return Dc(dc).DeviceCaps(index); }, Failed(0));
}

int StartDocW(HDC dc, const DOCINFOW* info) {
  return GuardExport(
      [&] {
        // The order of the two tests matters, as info must be known to be non-null before its name
        // is read. No other field of the DOCINFOW is used.
        if (info == nullptr || info->lpszDocName == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no document");
        // Unlike the page calls that go through Job, this passes on the number StartDoc returns.
        return int(Dc(dc).StartDoc(info->lpszDocName));
      },
      Failed(SP_ERROR));
}

int StartPage(HDC dc) {
  return Job([&] { Dc(dc).StartPage(); });
}
int EndPage(HDC dc) {
  return Job([&] { Dc(dc).EndPage(); });
}
int EndDoc(HDC dc) {
  return Job([&] { Dc(dc).EndDoc(); });
}
int AbortDoc(HDC dc) {
  return Job([&] { Dc(dc).AbortDoc(); });
}

int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  return GuardExport(
      [&] {
        // The sizes are signed here but unsigned below; without this test a size of -1 would
        // become 4294967295.
        if (inSize < 0 || outSize < 0) throw DcError(ERROR_INVALID_PARAMETER, "negative size");
        return int(Dc(dc).Escape(ULONG(escape), ULONG(inSize), in, ULONG(outSize), out));
      },
      Failed(0));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return GuardExport(
      [&] {
        if (style != int(PS_SOLID) && style != int(PS_DASH) && style != int(PS_NULL))
          throw DcError(ERROR_INVALID_PARAMETER, "pen style");
        // A negative width is raised to 0, so -3 and 0 make the same pen.
        return static_cast<HPEN>(AddObject(LogPen{ULONG(style), double(std::max(width, 0)), color}));
      },
      Failed(HPEN(nullptr)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return GuardExport(
      [&] {
        // The last field is the hatch index, which CreateHatchBrush fills in; a solid brush leaves
        // it 0.
        return static_cast<HBRUSH>(AddObject(LogBrush{LogBrush::Kind::kSolid, color, 0}));
      },
      Failed(HBRUSH(nullptr)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  return GuardExport(
      [&] {
        // Valid hatches run from 0 to HS_DDI_MAX - 1. Testing the signed value first keeps a
        // negative one from turning into a large ULONG.
        if (hatch < 0 || hatch >= int(HS_DDI_MAX)) throw DcError(ERROR_INVALID_PARAMETER, "hatch");
        return static_cast<HBRUSH>(AddObject(LogBrush{LogBrush::Kind::kHatch, color, ULONG(hatch)}));
      },
      Failed(HBRUSH(nullptr)));
}

int SetMapMode(HDC dc, int mode) {
  return GuardExport([&] { return Dc(dc).SetMapMode(mode); }, Failed(0));
}

BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE*) {
  return Call([&] { Dc(dc).SetWindowExt(cx, cy); });
}
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE*) {
  return Call([&] { Dc(dc).SetViewportExt(cx, cy); });
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINTL*) {
  return Call([&] { Dc(dc).SetWindowOrg(x, y); });
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINTL*) {
  return Call([&] { Dc(dc).SetViewportOrg(x, y); });
}

BOOL SetWorldTransform(HDC dc, const XFORM* xform) {
  return Call([&] {
    if (xform == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no transform");
    // The order is positional: the four matrix elements row by row, then the translation.
    Dc(dc).SetWorldTransform({xform->eM11, xform->eM12, xform->eM21, xform->eM22, xform->eDx, xform->eDy});
  });
}

int SetROP2(HDC dc, int rop2) {
  return GuardExport([&] { return Dc(dc).SetRop2(rop2); }, Failed(0));
}
int SetStretchBltMode(HDC dc, int mode) {
  return GuardExport([&] { return Dc(dc).SetStretchMode(mode); }, Failed(0));
}
int SetBkMode(HDC dc, int mode) {
  return GuardExport([&] { return Dc(dc).SetBkMode(mode); }, Failed(0));
}
int SetPolyFillMode(HDC dc, int mode) {
  return GuardExport([&] { return Dc(dc).SetPolyFillMode(mode); }, Failed(0));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return GuardExport([&] { return Dc(dc).IntersectClipRect(left, top, right, bottom); }, Failed(0));
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
  // The operation index of a ternary raster code sits in bits 16 to 23, so PATCOPY, 0x00F00021, is
  // passed on as 0xF0.
  return Call([&] { Dc(dc).PatBlt(x, y, cx, cy, BYTE(rop >> 16)); });
}
BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  return Call([&] { Dc(dc).Rectangle(l, t, r, b); });
}
BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  return Call([&] { Dc(dc).Ellipse(l, t, r, b); });
}
BOOL MoveToEx(HDC dc, int x, int y, POINTL*) {
  return Call([&] { Dc(dc).MoveTo(x, y); });
}
BOOL LineTo(HDC dc, int x, int y) {
  return Call([&] { Dc(dc).LineTo(x, y); });
}

int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  return GuardExport(
      [&] {
        if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
          throw DcError(ERROR_INVALID_PARAMETER, "bits");
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // Height may be negative, which marks top-down rows, so it is bounded on both sides. The
        // lower bound also keeps std::abs below away from the one LONG whose magnitude does not
        // fit.
        if (h.biSize < sizeof h || (h.biBitCount != 24 && h.biBitCount != 1) || h.biCompression != BI_RGB ||
            h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x10000 || h.biHeight > 0x10000 || h.biHeight < -0x10000)
          throw DcError(ERROR_INVALID_PARAMETER, "only 24 and 1 bpp BI_RGB bitmaps are drawn");
        auto image = std::make_shared<Image>();
        image->width = h.biWidth;
        image->height = std::abs(h.biHeight);
        if (h.biBitCount == 1) {
          // Two colour table entries follow the header, blue first.
          const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
          // Starting from biSize instead of the structure's size finds the table behind longer
          // headers too. An entry with the bytes 10 20 30 00 in hex becomes the COLORREF
          // 0x00102030.
          image->format = BMF_1BPP;
          for (int i = 0; i < 2; ++i)
            image->colors[i] =
                COLORREF(table[4 * i + 2]) | COLORREF(table[4 * i + 1]) << 8 | COLORREF(table[4 * i]) << 16;
        }
        // Width and format have to be set before this call. The same stride serves the source and
        // the copy, so whole rows are copied, padding included.
        const std::size_t stride = ImageStride(*image);
        image->bgr.resize(stride * std::size_t(image->height));
        const auto* from = static_cast<const BYTE*>(bits);
        // Bottom-up rows turn top-down.
        for (LONG row = 0; row < image->height; ++row) {
          // With a positive height of 4, row 0 is taken from source row 3 and row 3 from source
          // row 0.
          const LONG source = h.biHeight > 0 ? image->height - 1 - row : row;
          std::copy_n(from + std::size_t(source) * stride, stride, image->bgr.begin() + std::size_t(row) * stride);
        }
        // Source rows count from the bottom for a bottom-up bitmap.
        const LONG top = h.biHeight > 0 ? image->height - srcY - srcCy : srcY;
        // Right and bottom are start plus size. In a bottom-up bitmap 100 rows high, srcY 10 and
        // srcCy 20 give top 70 and bottom 90. SRCCOPY, 0x00CC0020, is passed on as 0xCC.
        Dc(dc).StretchDIBits({x, y, x + cx, y + cy}, {srcX, top, srcX + srcCx, top + srcCy}, image, BYTE(rop >> 16));
        // Answers the source rows asked for, not the rows drawn; 0 is the failure value, which
        // Picture::Render tests for.
        return srcCy;
      },
      Failed(0));
}

}  // namespace platform::gdi
