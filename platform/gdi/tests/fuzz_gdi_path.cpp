// Random points as paths: enumerated, filled and stroked on a small bitmap whose guard bytes
// around the rows must stay untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platformgdi_testing/kit.h"

// Byte 0 holds two flags, bit 0 for raw coordinates and bit 1 for the fill mode. Records of nine
// bytes follow from byte 1: an op byte, then x and y of four bytes each.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr LONG kWidth = 37, kHeight = 23, kStride = 8;  // 1 bpp rows of 5 bytes, 3 guard bytes each
  std::vector<BYTE> bits(kStride * kHeight + 16, 0x5A);
  HSURF hsurf = EngCreateBitmap({kWidth, kHeight}, kStride, BMF_1BPP, BMF_TOPDOWN, bits.data() + 8);
  SURFOBJ* so = EngLockSurface(hsurf);
  PATHOBJ* path = EngCreatePath();
  std::size_t at = 1;
  auto take = [&] {
    FIX v = 0;
    // The loop below admits complete records only, so both reads of a record find their bytes;
    // past the end, v would stay 0.
    if (at + 4 <= size) std::memcpy(&v, data + at, 4);
    at += 4;
    // Mostly near the bitmap, sometimes anywhere.
    return (data[0] & 1) ? v : FIX(v % (64 * 16));
  };
  while (at + 9 <= size) {
    const std::uint8_t op = data[at++];
    // Braced initialisers run left to right, so x is taken before y. A close op uses up its
    // coordinates too, which keeps the records aligned.
    POINTFIX p[3] = {{take(), take()}, {0, 0}, {0, 0}};
    switch (op % 4) {
      case 0:
        PATHOBJ_bMoveTo(path, p[0]);
        break;
      case 1:
        PATHOBJ_bPolyLineTo(path, p, 1);
        break;
      case 2:
        p[1] = p[2] = p[0];
        PATHOBJ_bPolyBezierTo(path, p, 3);
        break;
      default:
        PATHOBJ_bCloseFigure(path);
        break;
    }
  }
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  int batches = 0;
  // The cap ends an enumeration that never reports its last batch.
  while (PATHOBJ_bEnum(path, &pd) && ++batches < 100000) {
  }
  platformgdi_testing::BrushPtr black = platformgdi_testing::SolidBrush(0);
  EngFillPath(so, path, nullptr, black.get(), nullptr, R2_COPYPEN, (data[0] & 2) ? FP_WINDINGMODE : FP_ALTERNATEMODE);
  LINEATTRS attrs{};
  EngStrokePath(so, path, nullptr, nullptr, black.get(), nullptr, &attrs, R2_XORPEN);
  EngDeletePath(path);
  EngDeleteSurface(hsurf);
  for (int i = 0; i < 8; ++i)
    if (bits[std::size_t(i)] != 0x5A || bits[bits.size() - 1 - std::size_t(i)] != 0x5A) std::abort();
  // 37 pixels need 5 bytes of each 8-byte row, so bytes 5 to 7 are guards.
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG g = 5; g < kStride; ++g)
      if (bits[8 + std::size_t(y * kStride + g)] != 0x5A) std::abort();
  return 0;
}
