// Brushes: the engine's realization (solid, the six 8x8 hatches, pattern bitmaps) and the
// driver's (BRUSHOBJ_pvAllocRbrush / BRUSHOBJ_pvGetRbrush through DrvRealizeBrush).
#include "surface.h"

namespace platform::gdi {

namespace {

// Rows of the hatches, top row first, leftmost pixel in the high bit; 1 marks the hatch line.
constexpr BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Limit for each side of a pattern bitmap. RealizeBrush stores one entry per pixel, so this caps a
// pattern at 4096 * 4096 = 16777216 entries.
constexpr LONG kMaximumPattern = 4096;

// Gives the brush to the engine state's brushes, the same member DeleteBrush destroys it from.
BRUSHOBJ* Register(std::unique_ptr<Brush> brush) { return Adopt(&EngineState::brushes, std::move(brush)); }

}  // namespace

// Turns a brush into its own arrays of target-format pixels and mono bits, so the result does not
// point into the pattern surface. Answers nullopt for a null or unknown brush, a hatch out of
// range, or a pattern that is unreadable or too large.
std::optional<Pattern> RealizeBrush(BRUSHOBJ* pbo, const View& target, const POINTL* origin) {
  if (pbo == nullptr) return std::nullopt;
  Pattern pattern;
  if (origin != nullptr) pattern.originX = origin->x, pattern.originY = origin->y;
  // 0xFFFFFFFF marks a brush that is not solid. A solid colour is used as it stands, already in
  // the target's format, and needs no engine Brush behind the BRUSHOBJ.
  if (pbo->iSolidColor != 0xFFFFFFFF) {
    pattern.pixels = {pbo->iSolidColor};
    pattern.mono = {1};
    return pattern;
  }
  Brush* brush = BrushOf(pbo);
  if (brush == nullptr) return std::nullopt;
  if (brush->kind == BrushKind::kHatch) {
    if (brush->hatch >= HS_DDI_MAX) return std::nullopt;
    pattern.cx = pattern.cy = 8;
    for (LONG y = 0; y < 8; ++y) {
      for (LONG x = 0; x < 8; ++x) {
        // The high bit is the leftmost pixel, so x = 0 shifts by 7 and x = 7 by 0.
        const BYTE bit = (kHatches[brush->hatch][y] >> (7 - x)) & 1;
        pattern.mono.push_back(bit);
        pattern.pixels.push_back(bit ? brush->foreground : brush->background);
      }
    }
    return pattern;
  }
  if (brush->kind != BrushKind::kPattern) return std::nullopt;
  auto source = ViewOf(brush->pattern);
  if (!source || source->cx > kMaximumPattern || source->cy > kMaximumPattern) return std::nullopt;
  // Only bitmap patterns are translated; hatch colours, like solid ones, must be given in the
  // target's format.
  const Translator translate(brush->xlate, source->format, target.format);
  pattern.cx = source->cx;
  pattern.cy = source->cy;
  for (LONG y = 0; y < source->cy; ++y) {
    const BYTE* row = source->Row(y);
    for (LONG x = 0; x < source->cx; ++x) {
      const ULONG value = ReadPixel(row, x, source->bpp);
      pattern.pixels.push_back(translate(value));
      // A 1-bit pattern masks with its own bits. A deeper one has no background pixels, so every
      // pixel counts as foreground.
      pattern.mono.push_back(source->bpp == 1 ? BYTE(value) : BYTE(1));
    }
  }
  return pattern;
}

// The colour must differ from 0xFFFFFFFF, which would mark the brush as not solid.
BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color) {
  auto brush = std::make_unique<Brush>();
  brush->obj.iSolidColor = color;
  brush->target = target;
  return Register(std::move(brush));
}

BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG iHatch, ULONG foreground, ULONG background) {
  if (iHatch >= HS_DDI_MAX) return nullptr;
  auto brush = std::make_unique<Brush>();
  brush->obj.iSolidColor = 0xFFFFFFFF;
  brush->kind = BrushKind::kHatch;
  brush->target = target;
  brush->hatch = iHatch;
  brush->foreground = foreground;
  brush->background = background;
  return Register(std::move(brush));
}

// Stores the pattern and translation pointers without copying what they point to, so both must
// outlive the brush. The size limit is not checked here but in RealizeBrush.
BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* pxlo) {
  if (!ViewOf(pattern)) return nullptr;
  auto brush = std::make_unique<Brush>();
  brush->obj.iSolidColor = 0xFFFFFFFF;
  brush->kind = BrushKind::kPattern;
  brush->target = target;
  brush->pattern = pattern;
  brush->xlate = pxlo;
  return Register(std::move(brush));
}

void DeleteBrush(BRUSHOBJ* pbo) { Destroy<Brush>(&EngineState::brushes, pbo); }

}  // namespace platform::gdi

using namespace platform::gdi;

// Called by the driver while it realizes a brush. The brush owns the zeroed block, and a failed
// allocation answers null instead of throwing.
SUITE_EXPORT PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  Brush* brush = BrushOf(pbo);
  if (brush == nullptr || cj == 0) return nullptr;
  brush->realization.reset(new (std::nothrow) BYTE[cj]());
  return brush->realization.get();
}

// Answers the driver's realization, asking the driver for it on first use. A success is kept in
// pvRbrush, so later calls return at once; a failure is not kept, and the next call tries again.
SUITE_EXPORT PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return nullptr;
  if (pbo->pvRbrush != nullptr) return pbo->pvRbrush;
  Brush* brush = BrushOf(pbo);
  if (brush == nullptr || brush->kind == BrushKind::kSolid || brush->target == nullptr) return nullptr;
  const Device* device = FindDevice(brush->target->hdev);
  auto realize =
      device ? reinterpret_cast<PFN_DrvRealizeBrush>(reinterpret_cast<void (*)()>(device->Entry(INDEX_DrvRealizeBrush)))
             : nullptr;
  if (realize == nullptr) return nullptr;
  BOOL done = FALSE;
  if (brush->kind == BrushKind::kHatch) {
    // The hatch as an 8x8 1-bit pattern whose 1 bits translate to the foreground.
    TemporaryBitmap bits(8, 8, BMF_1BPP);
    if (bits.Object() == nullptr) return nullptr;
    auto view = ViewOf(bits.Object());
    // Only the mono bits are used here; the colours travel in the table below.
    auto pattern = RealizeBrush(pbo, *view, nullptr);
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 8; ++x) WritePixel(view->Row(y), x, 1, pattern->mono[std::size_t(y * 8 + x)]);
    // Index 0 is the gap and index 1 the hatch line, matching the mono bits. The table, the Xlate
    // and the bitmap live only for this call, so the driver must copy what it keeps.
    ULONG table[2] = {brush->background, brush->foreground};
    Xlate xlate;
    xlate.obj.flXlate = XO_TABLE;
    xlate.obj.cEntries = 2;
    xlate.obj.pulXlate = table;
    done = realize(pbo, brush->target, bits.Object(), nullptr, &xlate.obj, brush->hatch);
  } else {
    // 0xFFFFFFFF in place of a hatch number tells the driver that this is a bitmap pattern.
    done = realize(pbo, brush->target, brush->pattern, nullptr, brush->xlate, 0xFFFFFFFF);
  }
  // The driver must both report success and have allocated its block through
  // BRUSHOBJ_pvAllocRbrush.
  if (!done || brush->realization == nullptr) return nullptr;
  pbo->pvRbrush = brush->realization.get();
  return pbo->pvRbrush;
}

SUITE_EXPORT ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }
