// Surfaces: device surfaces, engine bitmaps over the engine's or the caller's bits, erasing, and
// the read-back of device surfaces through the driver.
#include "surface.h"

#include <cstring>
#include <new>

#include "platform/error.h"

namespace platform::gdi {

namespace {

// Compared with a size in bytes, so the cap is 4 GiB of pixels.
constexpr std::uint64_t kMaximumBits = std::uint64_t{1} << 32;

// The handle is stored in the record before the map takes ownership, because SurfaceOf finds the
// surface through that field. Both happen under the lock.
HSURF Register(std::unique_ptr<Surface> surface) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto hsurf = static_cast<HSURF>(state.NewHandle());
  surface->so.hsurf = hsurf;
  surface->so.iUniq = 1;
  state.surfaces[hsurf] = std::move(surface);
  return hsurf;
}

// Null when the surface has no known device or the driver does not offer the call.
PFN_DrvCopyBits DriverCopyBits(const SURFOBJ* pso) {
  const Device* device = FindDevice(pso->hdev);
  return device ? reinterpret_cast<PFN_DrvCopyBits>(reinterpret_cast<void (*)()>(device->Entry(INDEX_DrvCopyBits)))
                : nullptr;
}

}  // namespace

TemporaryBitmap::TemporaryBitmap(LONG cx, LONG cy, ULONG format) {
  hsurf_ = EngCreateBitmap({cx, cy}, 0, format, BMF_TOPDOWN, nullptr);
  if (hsurf_ != nullptr) so_ = EngLockSurface(hsurf_);
}

// EngLockSurface takes no count, so deleting the surface is all the cleanup there is.
TemporaryBitmap::~TemporaryBitmap() {
  if (hsurf_ != nullptr) EngDeleteSurface(hsurf_);
}

// Bits that can be viewed directly are used in place. For a device surface the driver copies the
// area into a temporary bitmap owned by holder, which must therefore live as long as the view.
std::optional<View> SourceView(SURFOBJ* pso, const RECTL& area, std::unique_ptr<TemporaryBitmap>& holder) {
  if (auto view = ViewOf(pso)) return view;
  if (pso == nullptr || pso->iType == STYPE_BITMAP || IsEmpty(area)) return std::nullopt;
  PFN_DrvCopyBits copy = DriverCopyBits(pso);
  if (copy == nullptr || BitsPerPixel(pso->iBitmapFormat) == 0) return std::nullopt;
  holder = std::make_unique<TemporaryBitmap>(area.right - area.left, area.bottom - area.top, pso->iBitmapFormat);
  SURFOBJ* temp = holder->Object();
  if (temp == nullptr) return std::nullopt;
  RECTL whole{0, 0, temp->sizlBitmap.cx, temp->sizlBitmap.cy};
  POINTL from{area.left, area.top};
  if (!copy(temp, pso, nullptr, nullptr, &whole, &from)) return std::nullopt;
  auto view = ViewOf(temp);
  // Shifts the view so that callers go on using surface coordinates: for an area starting at (100,
  // 50) the temporary's first pixel is addressed as (100, 50).
  if (view) view->left = area.left, view->top = area.top;
  return view;
}

// Runs draw on the bits themselves or, for a device surface, on a copy that is read back first and
// returned afterwards. Depths of 4 and 16 bits are refused.
bool DrawOn(SURFOBJ* pso, const RECTL& area, const std::function<void(const View&)>& draw) {
  if (pso == nullptr) return false;
  if (auto view = ViewOf(pso)) {
    if (view->bpp != 1 && view->bpp != 8 && view->bpp != 24 && view->bpp != 32) return false;
    if (!IsEmpty(area)) draw(*view);
    // Marks the content as changed for anyone who caches it; this happens for an empty area too.
    ++pso->iUniq;
    return true;
  }
  if (IsEmpty(area)) return pso->iType != STYPE_BITMAP;
  std::unique_ptr<TemporaryBitmap> temp;
  // The read-back matters even for plain painting: the whole area is returned, so pixels that draw
  // leaves alone must hold their old values.
  auto view = SourceView(pso, area, temp);
  if (!view || (view->bpp != 1 && view->bpp != 8 && view->bpp != 24 && view->bpp != 32)) return false;
  draw(*view);
  RECTL target = area;
  POINTL from{0, 0};
  // The driver's function cannot be missing here, since SourceView has just used it for this
  // surface.
  return DriverCopyBits(pso)(pso, temp->Object(), nullptr, nullptr, &target, &from) != FALSE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  surface->so.dhsurf = dhsurf;
  surface->so.sizlBitmap = sizl;
  surface->so.iBitmapFormat = iFormatCompat;
  surface->so.iType = STYPE_DEVICE;
  return Register(std::move(surface));
}

SUITE_EXPORT BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* surface = FindSurface(hsurf);
  const Device* device = FindDevice(hdev);
  if (surface == nullptr || device == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The device handle is what later leads from the surface to the driver's entry points, the style
  // steps and the abort state.
  surface->so.hdev = hdev;
  surface->so.dhpdev = device->dhpdev;
  surface->hooks = flHooks;
  return TRUE;
}

SUITE_EXPORT BOOL EngMarkBandingSurface(HSURF hsurf) {
  Surface* surface = FindSurface(hsurf);
  if (surface == nullptr) return FALSE;
  surface->banding = true;
  return TRUE;
}

SUITE_EXPORT HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  const int bpp = BitsPerPixel(iFormat);
  const std::size_t minimum = RowBytes(sizl.cx, bpp);
  // A caller's stride may be larger than a row but not smaller; 0 asks for the default.
  if (bpp == 0 || sizl.cy <= 0 || minimum == 0 || lWidth < 0 || (lWidth != 0 && std::size_t(lWidth) < minimum)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The default pads rows to 4 bytes, so a minimum of 5 becomes 8. A caller's stride is taken as
  // it is.
  const std::uint64_t stride = lWidth != 0 ? std::uint64_t(lWidth) : (std::uint64_t(minimum) + 3) / 4 * 4;
  const std::uint64_t bytes = stride * std::uint64_t(sizl.cy);
  // The stride also has to fit the signed lDelta.
  if (stride > 0x7FFFFFFF || bytes > kMaximumBits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  auto& so = surface->so;
  if (pvBits == nullptr) {
    // Running out of memory is reported through the error code, so no exception crosses the
    // exported call. Bits passed by the caller are not copied or owned and must outlive the
    // surface.
    surface->owned.reset(new (std::nothrow) BYTE[bytes]);
    if (surface->owned == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if ((fl & BMF_NOZEROINIT) == 0) std::memset(surface->owned.get(), 0, bytes);
    pvBits = surface->owned.get();
  }
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(bytes);
  so.pvBits = pvBits;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
  if ((fl & BMF_TOPDOWN) != 0) {
    so.pvScan0 = pvBits;
    so.lDelta = static_cast<LONG>(stride);
  } else {
    // Bottom-up bitmaps keep the top row last in memory. With 3 rows and a stride of 8, pvScan0 is
    // pvBits + 16 and lDelta is -8, which puts row 2 at pvBits.
    so.pvScan0 = static_cast<BYTE*>(pvBits) + (sizl.cy - 1) * stride;
    so.lDelta = -static_cast<LONG>(stride);
  }
  return Register(std::move(surface));
}

// No lock is held or counted; the pointer stays good until EngDeleteSurface.
SUITE_EXPORT SURFOBJ* EngLockSurface(HSURF hsurf) {
  Surface* surface = FindSurface(hsurf);
  return surface ? &surface->so : nullptr;
}

SUITE_EXPORT void EngUnlockSurface(SURFOBJ*) {}

SUITE_EXPORT BOOL EngDeleteSurface(HSURF hsurf) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  // Erasing destroys the surface along with any bits it owns.
  return state.surfaces.erase(hsurf) != 0 ? TRUE : FALSE;
}

SUITE_EXPORT BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (pso == nullptr || prcl == nullptr) return FALSE;
  const RECTL area = Intersect(*prcl, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  Pattern solid;
  // iColor is used as a pixel value of the target without translation, as a solid pattern that the
  // raster operation 0xF0F0 copies.
  solid.pixels = {iColor};
  solid.mono = {1};
  return DrawOn(pso, area, [&](const View& view) { DrawRect(view, area, nullptr, &solid, nullptr, 0xF0F0); }) ? TRUE
                                                                                                              : FALSE;
}

SUITE_EXPORT BOOL EngCheckAbort(SURFOBJ* pso) {
  if (pso == nullptr) return FALSE;
  Device* device = FindDevice(pso->hdev);
  if (device == nullptr) return FALSE;
  // The answer is latched: once the callback has reported an abort it is not asked again, and the
  // result stays TRUE until SetDeviceAborted clears it. The callback runs after FindDevice has
  // released the state lock.
  if (!device->aborted && device->abortCheck && device->abortCheck()) device->aborted = true;
  return device->aborted ? TRUE : FALSE;
}
