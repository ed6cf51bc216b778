// Brush realization: two colours and the pattern stored top row first, an 8 x 8 pattern as the
// 16 x 16 tile the row engine widens, any other size packed.
#include "brushes.h"

#include <algorithm>
#include <cstring>

#include "bitmap_surface.h"
#include "blit_helpers.h"
#include "entries.h"

namespace qx71xpgd {

namespace {

constexpr ULONG kNotSolid = 0xFFFFFFFF;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr std::size_t kSmallBits = 32;  // below this the record is allocated at its smallest
constexpr std::size_t kSmallRecord = 88;
constexpr std::size_t kRecordSlack = 56;

// Pixel x of a one-bit row, 1 or 0.
int Pixel(const BYTE* row, LONG x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Byte `b` of the pattern's top-down row `r`; a pattern narrower than a byte is tiled across it.
BYTE PatternByte(const SURFOBJ& pattern, LONG r, LONG b) {
  const BYTE* row = static_cast<const BYTE*>(pattern.pvScan0) + static_cast<std::ptrdiff_t>(r) * pattern.lDelta;
  const LONG cx = pattern.sizlBitmap.cx;
  if (cx >= 8) return row[b];
  BYTE value = 0;
  for (int x = 0; x < 8; ++x) value |= BYTE(Pixel(row, x % cx) << (7 - x));
  return value;
}

}  // namespace

int GetBrushColor(const Pdev&, BRUSHOBJ* pbo, ULONG& colour, const RealizedBrush*& realized, ROP4 rop4) {
  realized = nullptr;
  if (pbo == nullptr) {
    colour = (rop4 & 0xFF) != 0 && rop4 >= 0x100 ? kWhite : 0;
    return 1;
  }
  colour = pbo->iSolidColor;
  if (colour != kNotSolid) return 1;
  const void* realization = pbo->pvRbrush != nullptr ? pbo->pvRbrush : BRUSHOBJ_pvGetRbrush(pbo);
  if (realization == nullptr) return 0;
  realized = static_cast<const RealizedBrush*>(realization);
  colour = realized->FirstColour;
  return 1;
}

SURFOBJ* ConvertPatternToMono(const Pdev& pdev, SURFOBJ* psoPattern, XLATEOBJ* pxlo, HSURF* phsurf) {
  HSURF hsurf = nullptr;
  SURFOBJ* mono = CreateBitmapSurface(pdev, &hsurf, psoPattern->sizlBitmap.cx, psoPattern->sizlBitmap.cy, nullptr);
  if (mono == nullptr) return nullptr;
  RECTL whole{0, 0, psoPattern->sizlBitmap.cx, psoPattern->sizlBitmap.cy};
  POINTL origin{0, 0};
  if (!EngBitBlt(mono, psoPattern, nullptr, nullptr, pxlo, &whole, &origin, nullptr, nullptr, nullptr, 0xCCCC)) {
    DeleteBitmapSurface(mono, hsurf);
    return nullptr;
  }
  *phsurf = hsurf;
  return mono;
}

BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch) {
  Pdev* pdev = PdevFromSurface(psoTarget);
  if (pdev == nullptr || pbo == nullptr || psoPattern == nullptr || psoPattern->iType != STYPE_BITMAP) return FALSE;
  const bool oneBit = BitmapFormatToBpp(psoPattern->iBitmapFormat) == 1;
  // The one-bit copy of a deeper pattern lives until the pattern is stored.
  struct Converted {
    HSURF hsurf = nullptr;
    SURFOBJ* so = nullptr;
    ~Converted() { DeleteBitmapSurface(so, hsurf); }
  } converted;
  if (!oneBit) {
    converted.so = ConvertPatternToMono(*pdev, psoPattern, pxlo, &converted.hsurf);
    if (converted.so == nullptr) return FALSE;
  }
  const SURFOBJ& pattern = oneBit ? *psoPattern : *converted.so;

  const LONG cx = std::max<LONG>(pattern.sizlBitmap.cx, 0), cy = std::max<LONG>(pattern.sizlBitmap.cy, 0);
  const bool hasBits = pattern.cjBits != 0 && pattern.pvScan0 != nullptr && cx > 0 && cy > 0;
  // A pattern narrower than a byte is kept tiled to eight pixels, so it has a byte period.
  const LONG width = cx < 8 ? 8 : cx;
  const bool eightByEight = width == 8 && cy == 8;
  // Room for the whole stored pattern, which the row engine reads even when the pattern had no bits.
  const std::size_t stored = eightByEight ? 32 : std::size_t(cy) * std::size_t(width / 8);
  std::size_t bytes = pattern.cjBits < kSmallBits ? kSmallRecord : pattern.cjBits + kRecordSlack;
  bytes = std::max(bytes, sizeof(RealizedBrush) + stored);
  auto* realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(bytes)));
  if (realized == nullptr) return FALSE;
  realized->HatchStyle = static_cast<USHORT>(iHatch);
  // A one-bit pattern's bits take the caller's colours; a converted one is black and white.
  realized->FirstColour = oneBit && pxlo != nullptr ? XLATEOBJ_iXlate(pxlo, 1) : kWhite;
  realized->SecondColour = oneBit && pxlo != nullptr ? XLATEOBJ_iXlate(pxlo, 0) : 0;
  realized->Width = width;
  realized->Height = cy;
  auto* bits = reinterpret_cast<BYTE*>(realized + 1);
  realized->PatternMarker = iHatch >= kBuiltInHatches ? bits : nullptr;
  // pvScan0 is the top row whichever way the rows lie in memory.
  if (hasBits && eightByEight) {
    for (LONG r = 0; r < 8; ++r) {
      const BYTE b = PatternByte(pattern, r, 0);
      bits[2 * r] = bits[2 * r + 1] = bits[2 * (r + 8)] = bits[2 * (r + 8) + 1] = b;
    }
  } else if (hasBits) {
    for (LONG r = 0; r < cy; ++r)
      for (LONG b = 0; b < width / 8; ++b) bits[r * (width / 8) + b] = PatternByte(pattern, r, b);
  }
  pbo->pvRbrush = realized;
  return TRUE;
}

}  // namespace qx71xpgd
