#include "platformgdi/printer_gdi.h"

#include <algorithm>
#include <utility>
#include <mutex>
#include <new>
#include <set>
#include <variant>

#include "platform/export_guard.h"
#include "platformgdi/engine.h"

namespace platform::gdi {

namespace {

struct GdiObject {
  std::variant<LogPen, LogBrush> what;
};

struct DcHandle {
  std::unique_ptr<PrinterDc> dc;
  HGDIOBJ pen = nullptr, brush = nullptr;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::set<const void*>& Handles() {
  static std::set<const void*> handles;
  return handles;
}

template <class T, class H>
H Register(std::unique_ptr<T> object) {
  std::lock_guard guard(Lock());
  Handles().insert(object.get());
  return reinterpret_cast<H>(object.release());
}

template <class T, class H>
T& Find(H handle) {
  std::lock_guard guard(Lock());
  if (handle == nullptr || Handles().count(handle) == 0) throw DcError(ERROR_INVALID_HANDLE, "not a handle");
  return *reinterpret_cast<T*>(handle);
}

template <class T, class H>
void Release(H handle) {
  {
    std::lock_guard guard(Lock());
    if (handle == nullptr || Handles().erase(handle) == 0) throw DcError(ERROR_INVALID_HANDLE, "not a handle");
  }
  delete reinterpret_cast<T*>(handle);
}

PrinterDc& Dc(HDC dc) { return *Find<DcHandle>(dc).dc; }

// The mapping of every call: a DC error's own code, else out of memory or invalid parameter.
template <class Result>
auto Failed(Result result) {
  return [result]() noexcept {
    try {
      throw;
    } catch (const DcError& error) {
      SetLastError(error.Error());
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_OUTOFMEMORY);
    } catch (...) {
      SetLastError(ERROR_INVALID_PARAMETER);
    }
    return result;
  };
}

HDC Create(LPCWSTR device, const DEVMODEW* devmode, bool informationOnly) {
  return GuardExport(
      [&] {
        if (device == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no device");
        auto handle = std::make_unique<DcHandle>();
        handle->dc = std::make_unique<PrinterDc>(device, devmode, informationOnly);
        return Register<DcHandle, HDC>(std::move(handle));
      },
      Failed(HDC(nullptr)));
}

template <class Body>
BOOL Call(Body&& body) {
  return GuardExport(
      [&] {
        body();
        return TRUE;
      },
      Failed(FALSE));
}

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

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, false); }
HDC CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, true); }

HDC ResetDCW(HDC dc, const DEVMODEW* devmode) {
  return GuardExport(
      [&] {
        if (devmode == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no DEVMODE");
        Dc(dc).Reset(*devmode);
        return dc;
      },
      Failed(HDC(nullptr)));
}

BOOL DeleteDC(HDC dc) {
  return Call([&] { Release<DcHandle>(dc); });
}

int GetDeviceCaps(HDC dc, int index) {
  return GuardExport([&] { return Dc(dc).DeviceCaps(index); }, Failed(0));
}

int StartDocW(HDC dc, const DOCINFOW* info) {
  return GuardExport(
      [&] {
        if (info == nullptr || info->lpszDocName == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no document");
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
        return Register<GdiObject, HPEN>(
            std::make_unique<GdiObject>(GdiObject{LogPen{ULONG(style), double(std::max(width, 0)), color}}));
      },
      Failed(HPEN(nullptr)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return GuardExport(
      [&] {
        return Register<GdiObject, HBRUSH>(
            std::make_unique<GdiObject>(GdiObject{LogBrush{LogBrush::Kind::kSolid, color, 0}}));
      },
      Failed(HBRUSH(nullptr)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  return GuardExport(
      [&] {
        if (hatch < 0 || hatch >= int(HS_DDI_MAX)) throw DcError(ERROR_INVALID_PARAMETER, "hatch");
        return Register<GdiObject, HBRUSH>(
            std::make_unique<GdiObject>(GdiObject{LogBrush{LogBrush::Kind::kHatch, color, ULONG(hatch)}}));
      },
      Failed(HBRUSH(nullptr)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  return GuardExport(
      [&] {
        DcHandle& handle = Find<DcHandle>(dc);
        const GdiObject& selected = Find<GdiObject>(object);
        if (const auto* pen = std::get_if<LogPen>(&selected.what)) {
          handle.dc->SelectPen(*pen);
          return std::exchange(handle.pen, object);
        }
        handle.dc->SelectBrush(std::get<LogBrush>(selected.what));
        return std::exchange(handle.brush, object);
      },
      Failed(HGDIOBJ(nullptr)));
}

BOOL DeleteObject(HGDIOBJ object) {
  return Call([&] { Release<GdiObject>(object); });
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
  constexpr int kNullRegion = 1, kSimpleRegion = 2;
  return GuardExport(
      [&] {
        const RECTL rect{left, top, right, bottom};
        Dc(dc).SetClipRects((right <= left || bottom <= top) ? std::vector<RECTL>{} : std::vector<RECTL>{rect});
        return (right <= left || bottom <= top) ? kNullRegion : kSimpleRegion;
      },
      Failed(0));
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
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
        if (h.biSize < sizeof h || h.biBitCount != 24 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
            h.biHeight == 0 || h.biWidth > 0x10000 || h.biHeight > 0x10000 || h.biHeight < -0x10000)
          throw DcError(ERROR_INVALID_PARAMETER, "only 24 bpp BI_RGB bitmaps are drawn");
        auto image = std::make_shared<Image>();
        image->width = h.biWidth;
        image->height = std::abs(h.biHeight);
        const std::size_t stride = (std::size_t(image->width) * 3 + 3) / 4 * 4;
        image->bgr.resize(stride * std::size_t(image->height));
        const auto* from = static_cast<const BYTE*>(bits);
        // Bottom-up rows turn top-down.
        for (LONG row = 0; row < image->height; ++row) {
          const LONG source = h.biHeight > 0 ? image->height - 1 - row : row;
          std::copy_n(from + std::size_t(source) * stride, stride, image->bgr.begin() + std::size_t(row) * stride);
        }
        // Source rows count from the bottom for a bottom-up bitmap.
        const LONG top = h.biHeight > 0 ? image->height - srcY - srcCy : srcY;
        Dc(dc).StretchDIBits({x, y, x + cx, y + cy}, {srcX, top, srcX + srcCx, top + srcCy}, image, BYTE(rop >> 16));
        return srcCy;
      },
      Failed(0));
}

}  // namespace platform::gdi
