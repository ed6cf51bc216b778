// kodo5e's paths and pattern fills as HP-GL/2, and its brushes: solid colours as downloaded grey
// patterns, hatches as the printer's own cross-hatch patterns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "kodo5e/gray_patterns.h"
#include "kodo5e/hpgl2_context.h"
#include "kodo5e/hpgl2_path.h"
#include "kodo5e/solid_patterns.h"
#include "kodo5e/stretch_halftone.h"
#include "kodo5e_entries.h"
#include "pclcommon/format.h"
#include "pclcommon/engine_walks.h"
#include "pclcommon/geometry.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/pdev_entries.h"
#include "platform/bitmap.h"
#include "platformgdi/engine.h"

namespace kodo5e {

namespace {

using pcl::PclPdev;

constexpr ULONG kPatternBrush = 0xFFFFFFFF;
constexpr ULONG kWhite = 0xFFFFFF;

BOOL Write(PclPdev& pdev, const char* text) { return pcl::WriteDeviceString(&pdev.channel, text); }

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

bool HasNegativeCoordinate(const RECTL& r) { return r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0; }

bool ClipHasRectangles(const CLIPOBJ* clip) {
  return clip != nullptr && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX);
}

BOOL FlushUnlessSpooled(PclPdev& pdev) {
  return ThroughLayoutSpool(pdev.devmode) || pcl::FlushToPrinter(pdev.channel.output, pdev.channel.printer);
}

// The realization of a pattern brush: the PCL pattern id of a hatch (1 to 6), or a bitmap pattern
// (kBitmapPatternId) whose bits follow at offset 33, rows padded to 4 bytes, top row first, and
// its palette at paletteOffset (bitsSize + 33).
struct PclBrushPattern {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t flags;
  int32_t bitsSize;
  int32_t paletteCount;
  int32_t paletteOffset;
  int32_t patternId;
};
static_assert(sizeof(PclBrushPattern) == 32);
constexpr std::size_t kPatternBitsOffset = 33;
// Tripled, a side still fits the download header's 16 bits.
constexpr LONG kLargestPatternSide = 65535 / 3;

bool Enlarges(int rop) { return rop == 240 || rop == 15; }

// A bitmap pattern made one bit a pixel with the context's thresholds (the size tripled when
// `enlarge`) and downloaded as user pattern kBitmapPatternId.
BOOL DownloadBitmapPattern(PclPdev& pdev, const PclBrushPattern& pattern, bool enlarge) {
  const auto* record = reinterpret_cast<const BYTE*>(&pattern);
  const int32_t factor = enlarge ? 3 : 1;
  const int32_t width = pattern.width * factor, height = pattern.height * factor;
  std::vector<BYTE> description(sizeof(BITMAPINFOHEADER) + 4 * std::size_t(pattern.paletteCount), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = pattern.width;
  header.biHeight = -pattern.height;
  header.biPlanes = 1;
  header.biBitCount = WORD(pattern.bitsPerPixel);
  std::memcpy(description.data(), &header, sizeof header);
  std::memcpy(description.data() + sizeof header, record + pattern.paletteOffset,
              4 * std::size_t(pattern.paletteCount));
  const int32_t stride = (width + 7) / 8;
  std::vector<BYTE> bits(std::size_t(stride) * std::size_t(height), 0);
  const ThresholdMatrix matrix = BuildGrayPatterns(pdev.devmode.halftoneCell, pdev.devmode.densityAdjust);
  if (!StretchHalftoneBitmap(
          matrix, MonoImage{width, height, stride}, 0, 0, width, height, 0, 0, pattern.width, pattern.height,
          std::span<const BYTE>(record + kPatternBitsOffset, std::size_t(pattern.bitsSize)), description, bits.data()))
    return FALSE;
  return DownloadPattern(pdev.channel, kBitmapPatternId, width, height, bits);
}

// A pattern surface's bits copied top-down into rows padded to 4 bytes, with its palette.
BOOL RealizeBitmapPattern(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate) {
  if (pattern == nullptr || pattern->pvScan0 == nullptr) return FALSE;
  const int32_t bits = platform::gdi::BitsPerPixel(pattern->iBitmapFormat);
  const int32_t paletteCount = bits != 0 && bits <= 8 ? 1 << bits : 0;
  const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
  if (bits == 0 || width <= 0 || height <= 0 || width > kLargestPatternSide || height > kLargestPatternSide)
    return FALSE;
  const std::size_t rowBytes = (std::size_t(bits) * std::size_t(width) + 7) / 8,
                    padded = (rowBytes + 3) & ~std::size_t(3);
  const std::size_t bitsSize = padded * std::size_t(height);
  if (rowBytes > std::size_t(std::abs(pattern->lDelta))) return FALSE;
  auto* realized = static_cast<BYTE*>(
      BRUSHOBJ_pvAllocRbrush(brush, ULONG(kPatternBitsOffset + bitsSize + 4 * std::size_t(paletteCount))));
  if (realized == nullptr) return FALSE;
  PclBrushPattern record{};
  record.width = width;
  record.height = height;
  record.bitsPerPixel = bits;
  record.flags = int32_t(pattern->fjBitmap | BMF_TOPDOWN);
  record.bitsSize = int32_t(bitsSize);
  record.paletteCount = paletteCount;
  record.paletteOffset = int32_t(bitsSize + kPatternBitsOffset);
  record.patternId = kBitmapPatternId;
  std::memcpy(realized, &record, sizeof record);
  const auto* top = static_cast<const BYTE*>(pattern->pvScan0);
  for (LONG y = 0; y < height; ++y)
    std::memcpy(realized + kPatternBitsOffset + padded * std::size_t(y), top + std::ptrdiff_t(y) * pattern->lDelta,
                rowBytes);
  if (paletteCount != 0) {
    std::vector<ULONG> palette(std::size_t(paletteCount), 0);
    FillColourTable(xlate, bits, palette.data());
    std::memcpy(realized + record.paletteOffset, palette.data(), 4 * palette.size());
  }
  return TRUE;
}

}  // namespace

// Makes a brush's pattern current in PCL: a hatch's id selected (3), a solid colour's grey pattern
// (4 downloaded, 5 already held); -1 when it cannot.
int SelectBrushPattern(PclPdev& pdev, BRUSHOBJ* brush, bool enlarge) {
  if (brush == nullptr) return -1;
  if (brush->iSolidColor == kPatternBrush) {
    const auto* pattern = static_cast<const PclBrushPattern*>(BRUSHOBJ_pvGetRbrush(brush));
    if (pattern == nullptr || pattern->patternId < 1 ||
        (pattern->patternId > 6 && pattern->patternId != kBitmapPatternId))
      return -1;
    char command[24];
    std::snprintf(command, sizeof command, "\x1B*c%dG", pattern->patternId);
    if (!Write(pdev, command)) return -1;
    if (pattern->patternId < 7) return 3;
    return DownloadBitmapPattern(pdev, *pattern, enlarge) ? kBitmapPatternId : -1;
  }
  return SelectSolidPattern(pdev.channel, pdev.patternCache, pdev.directGrayLevel, brush->iSolidColor,
                            pdev.devmode.halftoneCell, pdev.devmode.densityAdjust);
}

namespace {

// The pattern id standing for a brush in HP-GL/2: the grey's downloaded pattern or the hatch; 0
// when the brush has none.
int32_t BrushPatternId(PclPdev& pdev, BRUSHOBJ* brush, bool enlarge) {
  const bool solid = brush->iSolidColor != kPatternBrush;
  const int level = solid ? GrayLevel(brush->iSolidColor) : 0;
  if (solid && pdev.directGrayLevel == 0 && pdev.patternCache[level] != 0) return pdev.patternCache[level];
  LeaveHpgl2(pdev.channel, pdev.remembered);
  const int kind = SelectBrushPattern(pdev, brush, enlarge);
  EnterHpgl2(pdev.channel, pdev.remembered);
  if (kind < 0) return 0;
  if (!solid) return static_cast<const PclBrushPattern*>(BRUSHOBJ_pvGetRbrush(brush))->patternId;
  return pdev.patternCache[level];
}

// The fill type of a brush ("FT10,0;" white, "FT10,100;" black, "FT21/22,<id>;" a pattern);
// empty when the brush has no pattern.
std::string FillTypeOf(PclPdev& pdev, BRUSHOBJ* brush, bool enlarge) {
  if (brush->iSolidColor == kWhite) return "FT10,0;";
  if (brush->iSolidColor == 0) return "FT10,100;";
  const int32_t id = BrushPatternId(pdev, brush, enlarge);
  if (id == 0) return {};
  return (id > 6 ? "FT22," : "FT21,") + std::to_string(id) + ";";
}

BOOL WriteFillTypeIfChanged(PclPdev& pdev, const std::string& fillType) {
  if (fillType == pdev.remembered.lastFillType) return TRUE;
  return pcl::WriteFillType(pdev.channel, pdev.remembered, fillType.c_str());
}

// The pen: white and black as screened vectors of 0 and 100 %, other brushes as their pattern.
BOOL SelectPenFromBrush(PclPdev& pdev, BRUSHOBJ* brush, bool enlarge) {
  if (brush->iSolidColor == kWhite || brush->iSolidColor == 0) {
    const char* pen = brush->iSolidColor == kWhite ? "SP0;" : "SP1;";
    std::snprintf(pdev.remembered.lastPen, sizeof pdev.remembered.lastPen, "%s", pen);
    return pcl::SelectPenShade(pdev.channel, pdev.remembered, pen);
  }
  const int32_t id = BrushPatternId(pdev, brush, enlarge);
  if (id == 0) return FALSE;
  const std::string vector = "SV22," + std::to_string(id) + ";";
  if (vector == pdev.remembered.lastScreenedVector) return TRUE;
  return pcl::WriteScreenedVector(pdev.channel, pdev.remembered, vector.c_str());
}

// HP-GL/2 entered, the merge control of the raster operations and the pen of a brush.
BOOL BeginHpgl2Drawing(PclPdev& pdev, BRUSHOBJ* pen, uint16_t rops) {
  const bool wasIn = pdev.remembered.inHpgl2 == 1;
  if (!EnterHpgl2(pdev.channel, pdev.remembered)) return FALSE;
  if (!wasIn && !Write(pdev, "IR0,100,0,100")) return FALSE;
  char merge[24];
  std::snprintf(merge, sizeof merge, "MC%d,%d;", (rops >> 8) == 170 ? 0 : 1, rops & 0xFF);
  if (!Write(pdev, merge)) return FALSE;
  pdev.remembered.logicalOperation = pcl::kNotKnown;
  return pen == nullptr || SelectPenFromBrush(pdev, pen, Enlarges(rops & 0xFF));
}

Hpgl2Target TargetOf(PclPdev& pdev) {
  return Hpgl2Target{pdev.channel, pdev.remembered, pdev.inPolygonMode,
                     pdev.glyphOriginActive != 0 ? &pdev.glyphOrigin : nullptr};
}

BOOL DefaultLineAttributes(PclPdev& pdev) {
  return pcl::WriteLineAttributesIfChanged(pdev.channel, pdev.remembered, "LA;") &&
         (std::strcmp(pdev.remembered.lastPenWidth, "PW;") == 0 ||
          pcl::WritePenWidth(pdev.channel, pdev.remembered, "PW;")) &&
         pcl::WriteLineTypeIfChanged(pdev.channel, pdev.remembered, "LT;");
}

// A rectangle filled with a brush's pattern in HP-GL/2: "PU" to its corner, "RR" its size.
BOOL FillRectangleInHpgl2(PclPdev& pdev, const RECTL& r) {
  char command[64];
  std::snprintf(command, sizeof command, "PU%d,%d;RR%d,%d;", int(r.left), int(r.top), int(r.right - r.left),
                int(r.bottom - r.top));
  return Write(pdev, command);
}

}  // namespace

// One rectangle filled with a brush under a raster operation: 0 for white and black, 1 for a
// pattern; -1 for a rectangle above the page, a brush with no pattern or a failed write.
int FillSingleRectangle(PclPdev& pdev, BRUSHOBJ* brush, const RECTL& r, ROP4 rop4) {
  if (r.top < 0) return -1;
  if (!BeginHpgl2Drawing(pdev, nullptr, uint16_t(((rop4 >> 8) & 0xFF) << 8 | (rop4 & 0xFF)))) return -1;
  Hpgl2Target target = TargetOf(pdev);
  if (!WriteInputWindowIfChanged(target, nullptr)) return -1;
  const std::string fillType = FillTypeOf(pdev, brush, Enlarges(int(rop4 & 0xFF)));
  if (fillType.empty()) return -1;
  if (!WriteFillTypeIfChanged(pdev, fillType) || !FillRectangleInHpgl2(pdev, r)) return -1;
  return brush->iSolidColor == kWhite || brush->iSolidColor == 0 ? 0 : 1;
}

// The target rectangle, or its parts within the clip, filled with the brush under `rop`.
BOOL FillRectanglesWithPattern(PclPdev& pdev, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL& target, int rop) {
  if (brush == nullptr) return FALSE;
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    if (target.left < 0) return FALSE;
    return FillSingleRectangle(pdev, brush, target, ROP4(rop) | ROP4(rop) << 8) >= 0;
  }
  if (!BeginHpgl2Drawing(pdev, nullptr, uint16_t(rop))) return FALSE;
  const std::string fillType = FillTypeOf(pdev, brush, Enlarges(rop));
  Hpgl2Target hpgl2 = TargetOf(pdev);
  if (fillType.empty() || !WriteFillTypeIfChanged(pdev, fillType) || !WriteInputWindowIfChanged(hpgl2, nullptr))
    return FALSE;
  if (clip->iDComplexity == DC_COMPLEX)
    return pcl::ForEachClipRectangle(clip, CD_RIGHTDOWN, [&](const RECTL& rect) {
      const RECTL piece = pcl::IntersectRect(rect, target);
      return IsEmpty(piece) || FillRectangleInHpgl2(pdev, piece);
    });
  const RECTL piece = pcl::IntersectRect(target, clip->rclBounds);
  return !IsEmpty(piece) && FillRectangleInHpgl2(pdev, piece);
}

BOOL FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG options) {
  const uint16_t rops = MixToRops(mix);
  if ((rops & 0xFF) == 170) return TRUE;
  PclPdev* pdev = pcl::PdevOfSurface(surface);
  if (pdev == nullptr || pdev->devmode.banding != 0 || brush == nullptr) return FALSE;
  const char* fillCommand = (options & FP_WINDINGMODE) != 0 ? "FP1;" : "FP;";
  Hpgl2Target target = TargetOf(*pdev);
  if (clip != nullptr && clip->iDComplexity == DC_COMPLEX) {
    // The polygon defined once, filled once for each clip rectangle.
    if (!BeginHpgl2Drawing(*pdev, nullptr, rops)) return FALSE;
    const std::string fillType = FillTypeOf(*pdev, brush, Enlarges(rops & 0xFF));
    if (fillType.empty() || !EmitHpgl2Path(target, path, nullptr, true, nullptr, nullptr)) return FALSE;
    pdev->inPolygonMode = 0;
    if (!Write(*pdev, "PM2;") || !WriteFillTypeIfChanged(*pdev, fillType)) return FALSE;
    const RECTL bounds = clip->rclBounds;
    const bool filled = pcl::ForEachClipRectangle(clip, CD_RIGHTDOWN, [&](const RECTL& rect) {
      const RECTL piece = pcl::IntersectRect(rect, bounds);
      if (IsEmpty(piece)) return true;
      return WriteInputWindowIfChanged(target, &piece) && Write(*pdev, fillCommand);
    });
    return filled && FlushUnlessSpooled(*pdev);
  }
  if (!BeginHpgl2Drawing(*pdev, nullptr, rops)) return FALSE;
  const std::string fillType = FillTypeOf(*pdev, brush, Enlarges(rops & 0xFF));
  const RECTL* window = ClipHasRectangles(clip) ? &clip->rclBounds : nullptr;
  if (fillType.empty() || !EmitHpgl2Path(target, path, window, true, nullptr, nullptr)) return FALSE;
  pdev->inPolygonMode = 0;
  return Write(*pdev, "PM2;") && WriteFillTypeIfChanged(*pdev, fillType) && Write(*pdev, fillCommand) &&
         FlushUnlessSpooled(*pdev);
}

BOOL StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix) {
  const uint16_t rops = MixToRops(mix);
  if ((rops & 0xFF) == 170) return TRUE;
  if (attributes != nullptr && (attributes->fl & LA_GEOMETRIC) != 0) return FALSE;
  PclPdev* pdev = pcl::PdevOfSurface(surface);
  if (pdev == nullptr || brush == nullptr) return FALSE;
  if (pdev->devmode.banding != 0) {
    // Plain or styled lines within one rectangle become rectangle fills at the band's page rows;
    // the engine draws the rest into the band's pixels.
    if (attributes != nullptr && attributes->fl != 0 && attributes->fl != LA_STYLED) return FALSE;
    if (clip != nullptr && clip->iDComplexity == DC_COMPLEX) return FALSE;
    RECTL rows =
        ClipHasRectangles(clip) ? clip->rclBounds : RECTL{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
    const LONG bandTop = pcl::BandTop(pdev->band);
    rows.top += bandTop, rows.bottom += bandTop;
    StrokePathAsRaster(*pdev, path, brush, attributes, rows);
    return TRUE;
  }
  const auto stroke = [&](const RECTL* window) {
    Hpgl2Target target = TargetOf(*pdev);
    return BeginHpgl2Drawing(*pdev, brush, rops) &&
           (attributes != nullptr ? SetHpgl2LineAttributes(target, *attributes, transform)
                                  : DefaultLineAttributes(*pdev)) &&
           SelectPenFromBrush(*pdev, brush, Enlarges(rops & 0xFF)) &&
           EmitHpgl2Path(target, path, window, false, attributes, transform);
  };
  if (ClipHasRectangles(clip)) {
    if (clip->iDComplexity == DC_RECT) return stroke(&clip->rclBounds) && FlushUnlessSpooled(*pdev);
    const bool stroked = pcl::ForEachClipRectangle(
        clip, CD_ANY, [&](const RECTL& rect) { return HasNegativeCoordinate(rect) || stroke(&rect); });
    return stroked && FlushUnlessSpooled(*pdev);
  }
  return stroke(nullptr) && FlushUnlessSpooled(*pdev);
}

BOOL StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                       LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options) {
  PclPdev* pdev = pcl::PdevOfSurface(surface);
  if (pdev == nullptr || pdev->devmode.banding != 0 || stroke == nullptr || fill == nullptr) return FALSE;
  const uint16_t rops = MixToRops(mix);
  const char* fillCommand = (options & FP_WINDINGMODE) != 0 ? "FP1;" : "FP;";
  // The outline edged with the pen, then filled, within one window.
  const auto strokeAndFill = [&](const RECTL* window) {
    Hpgl2Target target = TargetOf(*pdev);
    if (!BeginHpgl2Drawing(*pdev, stroke, rops) ||
        !(attributes != nullptr ? SetHpgl2LineAttributes(target, *attributes, transform)
                                : DefaultLineAttributes(*pdev)))
      return false;
    // A pattern the fill needs is made current before the polygon, which PCL context would end.
    const std::string fillType = FillTypeOf(*pdev, fill, Enlarges(rops & 0xFF));
    if (fillType.empty() || !EmitHpgl2Path(target, path, window, true, attributes, transform)) return false;
    pdev->inPolygonMode = 0;
    return Write(*pdev, "PM2;") && Write(*pdev, "EP;") && WriteFillTypeIfChanged(*pdev, fillType) &&
           Write(*pdev, fillCommand);
  };
  if (!ClipHasRectangles(clip)) return strokeAndFill(nullptr);
  if (clip->iDComplexity == DC_RECT) {
    const RECTL& r = clip->rclBounds;
    return HasNegativeCoordinate(r) || strokeAndFill(&r);
  }
  return pcl::ForEachClipRectangle(
      clip, CD_ANY, [&](const RECTL& rect) { return HasNegativeCoordinate(rect) || strokeAndFill(&rect); });
}

BOOL LineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, const RECTL* bounds,
            MIX mix) {
  const uint16_t rops = MixToRops(mix);
  PclPdev* pdev = pcl::PdevOfSurface(surface);
  if (pdev == nullptr || pdev->devmode.banding != 0 || brush == nullptr || bounds == nullptr) return FALSE;
  char line[96];
  if (pcl::FormatPcl(line, "PU0,0;PU%d,%d;PD%d,%d;", {x1, y1, x2, y2}) < 0) return FALSE;
  const auto draw = [&](const RECTL& window) {
    Hpgl2Target target = TargetOf(*pdev);
    return BeginHpgl2Drawing(*pdev, brush, rops) && WriteInputWindowIfChanged(target, &window) && Write(*pdev, line);
  };
  if (!ClipHasRectangles(clip)) return draw(*bounds);
  // Once for each clip rectangle the line's bounds reach into.
  return pcl::ForEachClipRectangle(clip, CD_ANY, [&](const RECTL& rect) {
    const RECTL piece = pcl::IntersectRect(rect, *bounds);
    return IsEmpty(piece) || HasNegativeCoordinate(piece) || draw(piece);
  });
}

// A solid brush needs no realization; a hatch is realized as the printer's cross-hatch pattern, a
// bitmap pattern as its bits and palette.
BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
  if (pcl::PdevOfSurface(target) == nullptr || brush == nullptr) return FALSE;
  if (hatch >= HS_DDI_MAX) return RealizeBitmapPattern(brush, pattern, xlate);
  static constexpr int32_t kHatchIds[HS_DDI_MAX] = {1, 2, 4, 3, 5, 6};
  auto* realized = static_cast<PclBrushPattern*>(BRUSHOBJ_pvAllocRbrush(brush, sizeof(PclBrushPattern)));
  if (realized == nullptr) return FALSE;
  *realized = PclBrushPattern{};
  if (pattern != nullptr) {
    realized->width = pattern->sizlBitmap.cx;
    realized->height = pattern->sizlBitmap.cy;
    realized->bitsPerPixel = int32_t(pattern->iBitmapFormat);
    realized->flags = pattern->fjBitmap | BMF_TOPDOWN;
  }
  realized->paletteCount = xlate != nullptr && (xlate->flXlate & XO_TABLE) != 0 ? int32_t(xlate->cEntries) : 0;
  realized->paletteOffset = 33;
  realized->patternId = kHatchIds[hatch];
  return TRUE;
}

}  // namespace kodo5e
