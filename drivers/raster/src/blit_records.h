#pragma once

// The records the drawing entries fill for the row and stretch engines, and the driver's
// realization of a brush.
#include <cstddef>

#include "platformgdi/ddi.h"

namespace qx71xpgd {

// A bitmap as the engines read it (the Win32 BITMAP layout); bmBits points at the top row. A
// target's bmWidthBytes is positive, a source's keeps the sign of its surface's lDelta.
struct BlitBitmap {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  USHORT bmPlanes;
  USHORT bmBitsPixel;
  void* bmBits;
};
using BlitTarget = BlitBitmap;
using BlitSource = BlitBitmap;
static_assert(sizeof(BlitBitmap) == 32 && offsetof(BlitBitmap, bmPlanes) == 16 && offsetof(BlitBitmap, bmBits) == 24);

inline constexpr SHORT kBrushSolid = 0;
inline constexpr SHORT kBrushHatch = 2;
inline constexpr SHORT kBrushPattern = 3;
inline constexpr SHORT kBuiltInHatches = 6;

struct RealizedBrush;

struct BlitBrush {
  SHORT Kind;
  ULONG Colour;  // 0x00BBGGRR
  SHORT HatchIndex;
  const RealizedBrush* Realized;  // kind pattern
};
static_assert(sizeof(BlitBrush) == 24 && offsetof(BlitBrush, HatchIndex) == 8 && offsetof(BlitBrush, Realized) == 16);

// The engines read the second foreground and background pair.
struct BlitColours {
  SHORT Reserved;
  SHORT TextMode;
  ULONG Foreground, Background;
  ULONG Foreground2, Background2;
};
static_assert(sizeof(BlitColours) == 20 && offsetof(BlitColours, Foreground2) == 12);

// A brush as the driver realizes it; the stored pattern follows the record, top row first: an
// 8 x 8 pattern as 16 rows of two bytes (each byte doubled, rows r and r + 8 alike), any other
// size as Height rows of Width / 8 bytes.
struct RealizedBrush {
  USHORT HatchStyle;
  ULONG FirstColour;   // the pattern's 1 bits
  ULONG SecondColour;  // the pattern's 0 bits
  LONG Width, Height;
  const void* PatternMarker;  // non-null for pattern brushes
  const BYTE* PatternBits() const { return reinterpret_cast<const BYTE*>(this + 1); }
};
static_assert(sizeof(RealizedBrush) == 32 && offsetof(RealizedBrush, PatternMarker) == 24);

}  // namespace qx71xpgd
