#pragma once

// The one drawing routine every raster service ends in: a rectangle of a target, combined from a
// source, a pattern and a mask by a ROP4, evaluated from the ROP3 minterms on 64-bit words.
#include <cstddef>
#include <optional>
#include <vector>

#include "colour.h"
#include "objects.h"

namespace platform::gdi {

// Rows of a bitmap covering the device rectangle (left, top) to (left + cx, top + cy).
struct View {
  BYTE* scan0 = nullptr;  // the top row
  std::ptrdiff_t delta = 0;
  LONG left = 0, top = 0, cx = 0, cy = 0;
  ULONG format = 0;
  int bpp = 0;
  BYTE* Row(LONG y) const { return scan0 + (y - top) * delta; }
  RECTL Bounds() const { return {left, top, left + cx, top + cy}; }
};

// The view of a surface as its SURFOBJ stands now; nothing when it has no bits or its numbers do
// not describe a bitmap (sizes, format, row delta too small, sizes that overflow, cjBits too small).
std::optional<View> ViewOf(const SURFOBJ* pso);
// Minimal bytes a row of cx pixels takes; 0 on overflow.
std::size_t RowBytes(LONG cx, int bpp);

ULONG ReadPixel(const BYTE* row, LONG x, int bpp);
void WritePixel(BYTE* row, LONG x, int bpp, ULONG value);

// A pattern in the target's format, tiled from (originX, originY); `mono` is its 1-bit form (1 =
// foreground), the mask of a ROP4 whose halves differ when no mask surface is given.
struct Pattern {
  LONG cx = 1, cy = 1;
  LONG originX = 0, originY = 0;
  std::vector<ULONG> pixels;  // cx * cy target values
  std::vector<BYTE> mono;     // cx * cy, 0 or 1
};

// Realizes a brush in a target format: solid, hatch or pattern. Nothing for a brush it cannot use.
std::optional<Pattern> RealizeBrush(BRUSHOBJ* pbo, const View& target, const POINTL* origin);

struct SourceInput {
  const View* view = nullptr;
  LONG dx = 0, dy = 0;  // source pixel of target (x, y) is (x + dx, y + dy)
  const Translator* translate = nullptr;
};

struct MaskInput {
  const View* view = nullptr;  // 1 bpp
  LONG dx = 0, dy = 0;
};

// Draws `rect` (inside the target and, shifted, inside the source and mask) with the ROP4.
void DrawRect(const View& target, const RECTL& rect, const SourceInput* source, const Pattern* pattern,
              const MaskInput* mask, ROP4 rop4);

// d = rop3(p, s, d) over n bytes; s and p may be anything when the ROP3 does not read them.
void RopBytes(BYTE* d, const BYTE* s, const BYTE* p, std::size_t n, BYTE rop3);

inline bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
inline bool RopUsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
// The ROP3 of a ROP2 mix (1 to 16) with the pen as pattern.
inline BYTE Rop3OfMix(ULONG rop2) {
  const ULONG n = (rop2 - 1) & 0xF;  // truth table on (pen, destination)
  BYTE r = 0;
  for (int i = 0; i < 8; ++i)
    if ((n >> (((i >> 2) & 1) * 2 + (i & 1))) & 1) r |= BYTE(1 << i);
  return r;
}

// The rectangles of a clip object intersected with `bounds` (the clip's public fields decide: a
// foreign object is read through rclBounds).
std::vector<RECTL> ClipRects(CLIPOBJ* pco, const RECTL& bounds);
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace platform::gdi
