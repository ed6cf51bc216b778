#include "gray_bitblt.h"

#include <algorithm>

#include "patterns.h"
#include "placement.h"
#include "rop3.h"

namespace qx71xpgd {
namespace {

// Where the pattern byte of a page row and byte column comes from.
struct PatternSource {
  const BYTE* bits = nullptr;
  int rowBytes = 0;  // stride of the rows
  int rows = 0;
  int period = 0;    // bytes per pattern row
  int rowScale = 1;  // destination rows per pattern row
  const BYTE* Row(LONG y) const { return bits + ((y / rowScale) % rows) * rowBytes; }
};

bool IsCheckerboard(const BYTE* bits) {
  return (bits[0] == 0xAA && bits[1] == 0xAA && bits[2] == 0x55 && bits[3] == 0x55) ||
         (bits[0] == 0x55 && bits[1] == 0x55 && bits[2] == 0xAA && bits[3] == 0xAA);
}

// Fills `pattern` (expanding into `expanded` where the brush is widened); none for brushes
// without a pattern or with a stored pattern narrower than a byte.
void PreparePattern(const BlitBrush& brush, LONG dpi, int scale, ExpandedPattern& expanded, PatternSource& pattern) {
  const auto useExpanded = [&](const BYTE* bits16) {
    ExpandPattern(bits16, scale, expanded);
    pattern = {expanded[0].data(), 8, 16, 2 * std::min(scale, 3), scale};
  };
  if (brush.Kind == kBrushHatch && brush.HatchIndex >= 0 && brush.HatchIndex < kBuiltInHatches) {
    useExpanded(BuiltInHatch(brush.HatchIndex).data());
    return;
  }
  if (brush.Kind != kBrushPattern || brush.Realized == nullptr) return;
  const RealizedBrush& realized = *brush.Realized;
  const BYTE* bits = realized.PatternBits();
  if (realized.Width == 8 && realized.Height == 8) {
    // Stored as 16 two-byte rows; the 600 dpi checkerboard stays one pixel fine.
    if (dpi == 600 && IsCheckerboard(bits)) {
      pattern = {bits, 2, 16, 1, 1};
    } else {
      useExpanded(bits);
    }
    return;
  }
  if (dpi != 600 && realized.Height == 16 && realized.Width == 16) {
    useExpanded(bits);
    return;
  }
  const int rowBytes = realized.Width / 8;
  if (rowBytes < 1 || realized.Height < 1) return;
  pattern = {bits, rowBytes, static_cast<int>(realized.Height), rowBytes, 1};
}

// Eight source pixels from bit `bit` of `row` on, bits outside [begin, end) read as 0 and
// bytes outside them never touched.
BYTE FetchSource(const BYTE* row, LONG bit, LONG begin, LONG end) {
  const LONG index = bit >= 0 ? bit / 8 : -((7 - bit) / 8);
  const int shift = static_cast<int>(bit - index * 8);
  const LONG firstByte = begin / 8, lastByte = (end - 1) / 8;
  const auto byteAt = [&](LONG i) -> unsigned { return i >= firstByte && i <= lastByte ? row[i] : 0; };
  unsigned value = (byteAt(index) << 8 | byteAt(index + 1)) << shift >> 8;
  if (bit >= begin && bit + 8 <= end) return BYTE(value);
  for (int i = 0; i < 8; ++i) {
    const LONG b = bit + i;
    if (b < begin || b >= end) value &= ~(0x80u >> i);
  }
  return BYTE(value);
}

}  // namespace

void GrayBitBlt(const PageRecord& page, const BlitTarget& target, LONG dx, LONG dy, LONG sx, LONG sy, LONG width,
                LONG height, const BlitSource* source, ULONG rop, const BlitBrush* brush, const BlitColours& colours,
                const HalftoneTable& table) {
  if (height < 1 || width < 1 || target.bmBits == nullptr) return;
  const Rop3Handler handler = Rop3Handlers()[(rop >> 16) & 0xFF];
  const auto& fg = table.Levels[LevelOfColour(colours.Foreground2)];
  const auto& bg = table.Levels[LevelOfColour(colours.Background2)];

  POINTL at{dx, dy};
  PlaceNupPage(page, at);
  dx = at.x;
  dy = at.y;
  const bool hasSource = source != nullptr && source->bmBits != nullptr;
  // A negative source x shortens the span from the left; so does a point left of or above the page.
  if (hasSource && sx < 0) {
    width += sx;
    dx -= sx;
    sx = 0;
  }
  if (dx < 0) {
    width += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    height += dy;
    sy -= dy;
    dy = 0;
  }
  const LONG pageWidth = std::min<LONG>(page.BitmapWidth, target.bmWidth);
  const LONG pageHeight = std::min<LONG>(page.BitmapHeight, target.bmHeight);
  width = std::min(width, pageWidth - dx);
  height = std::min(height, pageHeight - dy);
  if (width < 1 || height < 1) return;

  const int scale = std::max<int>(page.Resolution / 200, 1);
  ExpandedPattern expanded;
  PatternSource pattern;
  const std::array<HalftoneRow, kHalftoneRows>* own = nullptr;
  if (brush != nullptr) {
    PreparePattern(*brush, page.Resolution, scale, expanded, pattern);
    own = &table.Levels[LevelOfColour(brush->Colour)];
  }
  // The brush's own colour under the lines of a hatch, the background colour under a pattern's.
  const auto& under = brush != nullptr && brush->Kind == kBrushPattern ? bg : (own ? *own : bg);

  const LONG first = dx / 8, last = (dx + width - 1) / 8;
  const int lead = dx % 8, tail = (dx + width) % 8;
  const LONG srcEnd = hasSource ? std::min<LONG>(source->bmWidth, sx + width) : 0;
  auto* destRow = static_cast<BYTE*>(target.bmBits) + dy * target.bmWidthBytes;
  for (LONG y = dy; y < dy + height; ++y, destRow += target.bmWidthBytes) {
    const int hr = y % kHalftoneRows;
    const BYTE* srcRow = nullptr;
    if (hasSource) {
      const LONG row = sy + (y - dy);
      if (row >= 0 && row < source->bmHeight)
        srcRow = static_cast<const BYTE*>(source->bmBits) + row * source->bmWidthBytes;
    }
    const BYTE* patternRow = pattern.bits != nullptr ? pattern.Row(y) : nullptr;
    for (LONG k = first; k <= last; ++k) {
      const int h = k % 3;
      BYTE p = 0xFF;
      if (patternRow != nullptr) {
        const BYTE pb = patternRow[k % pattern.period];
        p = BYTE((fg[hr][h] & pb) | (under[hr][h] & ~pb));
      } else if (own != nullptr) {
        p = (*own)[hr][h];
      }
      BYTE s = 0;
      if (srcRow != nullptr) {
        const BYTE bits = FetchSource(srcRow, sx + (k * 8 - dx), sx, srcEnd);
        s = BYTE((fg[hr][h] & bits) | (bg[hr][h] & ~bits));
      }
      BYTE* d = destRow + k;
      const BYTE before = *d;
      handler(d, s, p);
      BYTE keep = 0;
      if (k == first && lead) keep |= BYTE(~(0xFF >> lead));
      if (k == last && tail) keep |= BYTE(0xFF >> tail);
      *d = BYTE((*d & ~keep) | (before & keep));
    }
  }
}

}  // namespace qx71xpgd
