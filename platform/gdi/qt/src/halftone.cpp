#include "platformgdi_qt/halftone.h"

#include <cstring>

#include "platformgdi/ddi.h"

namespace platform::gdi::qt {

namespace {

// A surface over bitmap bits (the caller's, or its own when `bits` is null), unlocked and deleted
// with it.
class Surface {
 public:
  Surface(LONG cx, LONG cy, LONG stride, ULONG format, void* bits) {
    bitmap_ = EngCreateBitmap(SIZEL{cx, cy}, stride, format, BMF_TOPDOWN, bits);
    if (bitmap_) so_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  ~Surface() {
    if (so_) EngUnlockSurface(so_);
    if (bitmap_) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  SURFOBJ* so() const { return so_; }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

}  // namespace

QImage HalftoneToMono(const QImage& picture) {
  if (picture.isNull()) return {};
  // 32-bit pixels in Qt's memory order are the engine's blue, green, red bytes.
  QImage source = picture.convertToFormat(QImage::Format_RGB32);
  QImage mono(source.size(), QImage::Format_Mono);
  if (mono.isNull()) return {};
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  // The engine only reads the source: its bits are the picture's own, never a detached copy.
  Surface from(source.width(), source.height(), LONG(source.bytesPerLine()), BMF_32BPP,
               const_cast<uchar*>(source.constBits()));
  Surface to(mono.width(), mono.height(), LONG(mono.bytesPerLine()), BMF_1BPP, mono.bits());
  if (!from.so() || !to.so()) return {};
  RECTL target{0, 0, source.width(), source.height()};
  RECTL whole = target;
  if (!EngStretchBlt(to.so(), from.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &whole, nullptr,
                     HALFTONE))
    return {};
  return mono;
}

}  // namespace platform::gdi::qt
