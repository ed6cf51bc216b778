// kodo5e's blits as PCL raster graphics: the source made a one-bit image at the page's scale and
// sent in delta-row compressed rows, solid black and white fills, and the rest left to the engine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "kodo5e/gray_patterns.h"
#include "kodo5e/hpgl2_context.h"
#include "kodo5e/raster_rows.h"
#include "kodo5e/stretch_halftone.h"
#include "kodo5e_entries.h"
#include "kodo5e/solid_patterns.h"
#include "pclcommon/engine_walks.h"
#include "pclcommon/geometry.h"
#include "pclcommon/layout_spool.h"
#include "platform/bitmap.h"
#include "platform/error.h"
#include "platformgdi/engine.h"

namespace kodo5e {

namespace {

using pcl::PclPdev;

bool ThroughLayoutSpool(const PclPdev& pdev) {
  return pdev.devmode.bookletPrint != 0 || pdev.devmode.reverseOrder != 0;
}

BOOL FlushUnlessSpooled(PclPdev& pdev) {
  return ThroughLayoutSpool(pdev) || pcl::FlushToPrinter(pdev.channel.output, pdev.channel.printer);
}

// A coordinate at the page's scale; two coordinates of a non-empty extent stay apart.
void ScaleExtent(LONG& low, LONG& high, float scale) {
  const LONG a = LONG(float(low) * scale), b = LONG(float(high) * scale);
  if (a != b || low == high) {
    low = a, high = b;
    return;
  }
  for (int step = 1; step <= 100; ++step) {
    const float bias = 0.01f * float(step);
    const LONG c = LONG(float(low) * scale + bias), d = LONG(float(high) * scale + bias);
    if (c != d) {
      low = c, high = d;
      return;
    }
  }
  low = a, high = b;
}

RECTL Scaled(RECTL r, float scale) {
  if (scale == 1.0f) return r;
  ScaleExtent(r.top, r.bottom, scale);
  ScaleExtent(r.left, r.right, scale);
  return r;
}

float PageScale(const PclPdev& pdev) { return pdev.pageScale > 0.0f ? pdev.pageScale : 1.0f; }

bool ClipHasRectangles(const CLIPOBJ* clip) {
  return clip != nullptr && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX);
}

bool TopDown(const SURFOBJ& surface) { return surface.lDelta > 0 || (surface.fjBitmap & BMF_TOPDOWN) != 0; }

// Whether a 24 or 32 bit source holds red in each pixel's first byte. Its translation swaps red and
// blue exactly when the source's order is the other one than the target palette's (PAL_RGB: red in
// the low byte); without a translation the source is in the engine's order, blue first.
bool RedFirst(XLATEOBJ* xlate, int bits) {
  if (xlate == nullptr) return false;
  return (IsRedBlueSwap(xlate, ULONG(bits)) != FALSE) != (xlate->iDstType == PAL_RGB);
}

// The source's rows with each pixel's first and third bytes exchanged (red first becomes blue first).
std::vector<BYTE> SwapRedAndBlue(std::span<const BYTE> pixels, const SURFOBJ& source, int bits) {
  std::vector<BYTE> swapped(pixels.begin(), pixels.end());
  const std::size_t step = std::size_t(bits) / 8, stride = std::size_t(std::abs(source.lDelta));
  const std::size_t rowBytes = std::min(stride, step * std::size_t(std::max(0, source.sizlBitmap.cx)));
  for (std::size_t row = 0; row + stride <= swapped.size() && stride != 0; row += stride)
    for (std::size_t at = row; at + step <= row + rowBytes; at += step) std::swap(swapped[at], swapped[at + 2]);
  return swapped;
}

// The source rectangle of the surface made a one-bit image of T' (rectangles put in order).
bool RenderSourceToMono(PclPdev& pdev, SURFOBJ& source, XLATEOBJ* xlate, RECTL target, RECTL sourceRect,
                        const MonoImage& image, BYTE* buffer) {
  const bool flipped = target.bottom < target.top;
  for (RECTL* r : {&target, &sourceRect}) {
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
  }
  const ThresholdMatrix matrix = BuildGrayPatterns(pdev.devmode.halftoneCell, pdev.devmode.densityAdjust);
  const int bits = platform::gdi::BitsPerPixel(source.iBitmapFormat);
  if (bits == 0) return false;
  const std::size_t tableEntries = bits <= 8 ? std::size_t(1) << bits : 0;
  std::vector<BYTE> description(sizeof(BITMAPINFOHEADER) + 4 * tableEntries, 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = source.sizlBitmap.cx;
  header.biHeight = source.sizlBitmap.cy;
  if ((TopDown(source) && source.sizlBitmap.cy > 1) || flipped) header.biHeight = -header.biHeight;
  header.biPlanes = 1;
  header.biBitCount = WORD(bits);
  header.biCompression = source.iType;
  header.biSizeImage = source.cjBits;
  std::memcpy(description.data(), &header, sizeof header);
  if (tableEntries != 0) {
    std::vector<ULONG> table(tableEntries, 0);
    FillColourTable(xlate, bits, table.data());
    std::memcpy(description.data() + sizeof header, table.data(), 4 * tableEntries);
  }
  const std::size_t rowBytes = std::size_t(std::abs(source.lDelta));
  const BYTE* start = static_cast<const BYTE*>(source.pvBits);
  if (start == nullptr) return false;
  const std::size_t size = source.cjBits != 0 ? source.cjBits : rowBytes * std::size_t(source.sizlBitmap.cy);
  std::span<const BYTE> pixels(start, size);
  // The halftone reads colour pixels blue first.
  std::vector<BYTE> blueFirst;
  if ((bits == 24 || bits == 32) && RedFirst(xlate, bits)) {
    blueFirst = SwapRedAndBlue(pixels, source, bits);
    pixels = blueFirst;
  }
  StretchHalftoneBitmap(matrix, image, target.left, target.top, target.right - target.left, target.bottom - target.top,
                        sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
                        sourceRect.bottom - sourceRect.top, pixels, description, buffer);
  return true;
}

// The source path of the blits: the source rectangle rendered at the target's scaled size and
// sent where the clip lets it.
BOOL SendSourceAsRaster(PclPdev& pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL& target,
                        const RECTL& sourceRect) {
  if (source == nullptr) return FALSE;
  const float scale = PageScale(pdev);
  const RECTL scaled = Scaled(target, scale);
  RECTL limit = scaled;
  if (ClipHasRectangles(clip)) {
    limit = Scaled(clip->rclBounds, scale);
    if (clip->iDComplexity != DC_COMPLEX) clip->rclBounds = limit;
  }
  const int32_t width = std::abs(scaled.right - scaled.left), height = std::abs(scaled.bottom - scaled.top);
  if (width == 0 || height == 0) return TRUE;
  const int32_t stride = ((width + 7) / 8 + 1) & ~1;
  std::vector<BYTE> buffer(std::size_t(stride) * std::size_t(height), 0);
  const MonoImage image{width, height, stride};
  if (!RenderSourceToMono(pdev, *source, xlate, scaled, sourceRect, image, buffer.data())) return FALSE;
  RECTL ordered = scaled;
  if (ordered.left > ordered.right) std::swap(ordered.left, ordered.right);
  if (ordered.top > ordered.bottom) std::swap(ordered.top, ordered.bottom);
  const LONG bandTop = pcl::BandTop(pdev.band);
  if (clip != nullptr && clip->iDComplexity == DC_COMPLEX) {
    return pcl::ForEachClipRectangle(clip, CD_ANY, [&](const RECTL& rect) {
      return SendMonoRaster(Scaled(rect, scale), ordered, buffer.data(), stride, height, pdev.channel, width,
                            bandTop) != FALSE;
    });
  }
  return SendMonoRaster(limit, ordered, buffer.data(), stride, height, pdev.channel, width, bandTop);
}

// The source rectangle of a blit or copy from a point: the target's size, counted from the top of
// a bottom-up bitmap's memory.
RECTL SourceFromPoint(const SURFOBJ& source, const RECTL& target, const POINTL* point) {
  const LONG x = point != nullptr ? point->x : 0, y = point != nullptr ? point->y : 0;
  const LONG w = std::abs(target.right - target.left), h = std::abs(target.bottom - target.top);
  const LONG top = TopDown(source) ? y : source.sizlBitmap.cy - y - h;
  return RECTL{x, top, x + w, top + h};
}

void PrepareRaster(PclPdev& pdev, int32_t rop) {
  LeaveHpgl2(pdev.channel, pdev.remembered);
  pcl::SetSourceTransparency(pdev.channel, pdev.remembered, 1);
  pcl::SetPatternTransparencyOpaque(pdev.channel, pdev.remembered);
  pcl::SetLogicalOperation(pdev.channel, pdev.remembered, rop);
}

bool Among(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The brush's PCL pattern made current for a blit with the source: white, black, or the pattern
// the printer combines with the source. -1 when the brush has none.
int SelectRasterPattern(PclPdev& pdev, BRUSHOBJ* brush) {
  if (brush == nullptr) return -1;
  if (brush->iSolidColor == 0xFFFFFF || brush->iSolidColor == 0)
    return pcl::WriteDeviceString(&pdev.channel, brush->iSolidColor == 0 ? "\x1B*v0T" : "\x1B*v1T") ? 0 : -1;
  const int kind = SelectBrushPattern(pdev, brush);
  if (kind < 0) return -1;
  int type = kind == kBitmapPatternId ? kPatternDownloaded : kind;
  if (kind == kPatternCached) {
    char select[24];
    std::snprintf(select, sizeof select, "\x1B*c%dG", int(pdev.patternCache[GrayLevel(brush->iSolidColor)]));
    if (!pcl::WriteDeviceString(&pdev.channel, select)) return -1;
    type = kPatternDownloaded;
  }
  char command[24];
  std::snprintf(command, sizeof command, "\x1B*v%dT", type);
  return pcl::WriteDeviceString(&pdev.channel, command) ? kind : -1;
}

// Pattern and destination on a banded page: the target, or its parts within the clip, moved to
// page rows and filled in PCL.
BOOL PatternBlitRaster(PclPdev& pdev, CLIPOBJ* clip, BRUSHOBJ* brush, RECTL target) {
  const LONG down = pcl::BandTop(pdev.band);
  target.top += down, target.bottom += down;
  if (!ClipHasRectangles(clip)) return FillPclRectangle(pdev, brush, target);
  return pcl::ForEachClipRectangle(clip, CD_RIGHTDOWN, [&](RECTL rect) {
    rect.top += down, rect.bottom += down;
    const RECTL piece = pcl::IntersectRect(rect, target);
    return piece.left >= piece.right || piece.top >= piece.bottom || FillPclRectangle(pdev, brush, piece);
  });
}

}  // namespace

void FillColourTable(XLATEOBJ* xlate, int bits, ULONG* table) {
  const ULONG entries = ULONG(1) << bits;
  if (xlate != nullptr && (xlate->flXlate & XO_TABLE) != 0 && xlate->pulXlate != nullptr) {
    std::copy_n(xlate->pulXlate, std::min(entries, xlate->cEntries), table);
    return;
  }
  if (xlate != nullptr && XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, entries, table) != 0) return;
  const ULONG step = bits == 1 ? 0xFFFFFF : bits == 4 ? 0x111111 : 0x010101;
  for (ULONG i = 0; i < entries; ++i) table[i] = i * step;
}

BOOL FillPclRectangle(PclPdev& pdev, BRUSHOBJ* brush, RECTL r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  char command[64];
  std::snprintf(command, sizeof command, "\x1B*p%dx%dY\x1B*c%db%dA", int(r.left), int(r.top),
                int(std::max<LONG>(r.bottom - r.top, 1)), int(std::max<LONG>(r.right - r.left, 1)));
  if (!pcl::WriteDeviceString(&pdev.channel, command)) return FALSE;
  const ULONG colour = brush->iSolidColor;
  if (colour == 0) return pcl::WriteDeviceString(&pdev.channel, "\x1B*c0P");
  if (colour == 0xFFFFFF) return pcl::WriteDeviceString(&pdev.channel, "\x1B*c1P");
  const int kind = SelectBrushPattern(pdev, brush);
  if (kind == kPatternCached) {
    std::snprintf(command, sizeof command, "\x1B*c%dG\x1B*v4T\x1B*c5P", int(pdev.patternCache[GrayLevel(colour)]));
    return pcl::WriteDeviceString(&pdev.channel, command);
  }
  if (kind == 3) return pcl::WriteDeviceString(&pdev.channel, "\x1B*c3P");
  return kind >= 0 && pcl::WriteDeviceString(&pdev.channel, "\x1B*c4P");
}

BOOL BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
            POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  if (targetRect == nullptr) return FALSE;
  const int rop = int(rop4 & 0xFF);
  if (mask != nullptr || int((rop4 >> 8) & 0xFF) != rop)
    return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  PclPdev* pdev = pcl::PdevOfSurface(target);
  if (pdev == nullptr) return FALSE;
  // Leaving the page as it is sends nothing.
  if (rop == 170) return TRUE;
  const bool banded = pdev->devmode.banding != 0;
  // The vector pattern fills set their own merge control.
  if (banded || (rop != 15 && rop != 90 && rop != 240)) PrepareRaster(*pdev, rop);
  if (rop == 0 || rop == 255) {
    RECTL scaled = Scaled(*targetRect, PageScale(*pdev));
    scaled.top += pcl::BandTop(pdev->band), scaled.bottom += pcl::BandTop(pdev->band);
    return FillSolidRectangle(pdev->channel, rop == 0 ? 0u : 0xFFFFFFu, scaled) && FlushUnlessSpooled(*pdev);
  }
  // Pattern and destination alone; the pattern copies.
  if (Among(rop, {5, 10, 80, 90, 95, 160, 165, 175, 245, 250, 15, 240}) && brush != nullptr) {
    if (banded) return PatternBlitRaster(*pdev, clip, brush, *targetRect);
    return FillRectanglesWithPattern(*pdev, clip, brush, *targetRect, rop) && FlushUnlessSpooled(*pdev);
  }
  // Source and destination alone.
  if (Among(rop, {17, 34, 51, 68, 102, 119, 136, 153, 187, 204, 221, 238}) && source != nullptr)
    return SendSourceAsRaster(*pdev, source, clip, xlate, *targetRect,
                              SourceFromPoint(*source, *targetRect, sourcePoint));
  // Source with the pattern: the printer combines them under the logical operation.
  if (rop != 85 && source != nullptr) {
    if (SelectRasterPattern(*pdev, brush) < 0) return FALSE;
    return SendSourceAsRaster(*pdev, source, clip, xlate, *targetRect,
                              SourceFromPoint(*source, *targetRect, sourcePoint));
  }
  // The rest the engine draws on the page as pixels and hands back through the copy.
  return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
}

BOOL StretchBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                RECTL* sourceRect) {
  if (targetRect == nullptr || sourceRect == nullptr) return FALSE;
  PclPdev* pdev = pcl::PdevOfSurface(target);
  if (pdev == nullptr) return FALSE;
  PrepareRaster(*pdev, 204);
  const BOOL sent = SendSourceAsRaster(*pdev, source, clip, xlate, *targetRect, *sourceRect);
  return sent && FlushUnlessSpooled(*pdev);
}

BOOL CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
              POINTL* sourcePoint) {
  if (source != nullptr && source->iType != STYPE_BITMAP)
    return targetRect != nullptr && EngEraseSurface(target, targetRect, 0xFFFFFFFF);
  PclPdev* pdev = pcl::PdevOfSurface(target);
  if (pdev == nullptr || targetRect == nullptr || source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PrepareRaster(*pdev, 204);
  const BOOL sent =
      SendSourceAsRaster(*pdev, source, clip, xlate, *targetRect, SourceFromPoint(*source, *targetRect, sourcePoint));
  return sent && (pdev->devmode.banding != 0 || FlushUnlessSpooled(*pdev));
}

}  // namespace kodo5e
