// Palettes and colour translation: EngCreatePalette, XLATEOBJ_iXlate, XLATEOBJ_cGetPalette.
#include <algorithm>

#include "colour.h"
#include "platform/error.h"

namespace platform::gdi {

namespace {

// Red is in the low byte, so entry 1, 0x000080, is dark red. The order matters: an entry's place
// is the pixel value that DefaultPalette gives it at 4 bpp.
constexpr ULONG kVga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                            0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// 0x00RRGGBB <-> 0x00BBGGRR.
ULONG Swap(ULONG v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

// Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 | 7 = 255, 16
// becomes 132 and 0 stays 0.
ULONG Expand5(ULONG v) { return (v << 3) | (v >> 2); }

}  // namespace

Palette DefaultPalette(ULONG format) {
  Palette p;
  switch (format) {
    case BMF_1BPP:
      p.colors = {0x000000, 0xFFFFFF};
      break;
    case BMF_4BPP:
      p.colors.assign(std::begin(kVga), std::end(kVga));
      break;
    case BMF_8BPP:
      for (ULONG i = 0; i < 256; ++i) p.colors.push_back(i | (i << 8) | (i << 16));
      break;
    case BMF_16BPP:
      p.mode = PAL_BITFIELDS;
      p.masks[0] = 0x7C00, p.masks[1] = 0x03E0, p.masks[2] = 0x001F;
      break;
    default:
      p.mode = PAL_BGR;
      break;
  }
  return p;
}

// Weighs red, green and blue 3:6:1 and cuts at the middle: pure green gives 153 and counts as
// white, pure red gives 76 and counts as black.
bool IsWhite(ULONG rgb) {
  const ULONG r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (3 * r + 6 * g + b) / 10 >= 128;
}

ULONG ToRgb(const Palette& palette, ULONG value) {
  switch (palette.mode) {
    case PAL_INDEXED:
      // An index past the end of the palette reads as black instead of reaching outside the
      // vector.
      return value < palette.colors.size() ? palette.colors[value] & 0xFFFFFF : 0;
    case PAL_RGB:
      return value & 0xFFFFFF;
    case PAL_BITFIELDS:
      if (palette.masks[0] == 0x7C00)
        return Expand5((value >> 10) & 31) | (Expand5((value >> 5) & 31) << 8) | (Expand5(value & 31) << 16);
      [[fallthrough]];
    default:
      return Swap(value & 0xFFFFFF);
  }
}

ULONG FromRgb(const Palette& palette, ULONG rgb) {
  switch (palette.mode) {
    case PAL_INDEXED: {
      const auto& c = palette.colors;
      if (c.empty()) return 0;
      // Two colours are split by brightness, not by distance: light colours go to the brighter
      // entry. With {black, white} firstBrighter is false, so white gives 1 and black 0; equal
      // entries count the first as brighter.
      if (c.size() == 2) {
        const bool firstBrighter = (3 * (c[0] & 0xFF) + 6 * ((c[0] >> 8) & 0xFF) + ((c[0] >> 16) & 0xFF)) >=
                                   (3 * (c[1] & 0xFF) + 6 * ((c[1] >> 8) & 0xFF) + ((c[1] >> 16) & 0xFF));
        return IsWhite(rgb) == firstBrighter ? 0 : 1;
      }
      ULONG best = 0;
      LONG bestDistance = 0x7FFFFFFF;
      for (ULONG i = 0; i < c.size(); ++i) {
        const LONG dr = LONG(c[i] & 0xFF) - LONG(rgb & 0xFF), dg = LONG((c[i] >> 8) & 0xFF) - LONG((rgb >> 8) & 0xFF),
                   db = LONG((c[i] >> 16) & 0xFF) - LONG((rgb >> 16) & 0xFF);
        const LONG d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when entries tie or repeat. The largest
        // distance, 3 * 255 * 255 = 195075, fits easily in a LONG.
        if (d < bestDistance) best = i, bestDistance = d;
      }
      return best;
    }
    case PAL_RGB:
      return rgb & 0xFFFFFF;
    case PAL_BITFIELDS:
      if (palette.masks[0] == 0x7C00)
        return (((rgb & 0xFF) >> 3) << 10) | ((((rgb >> 8) & 0xFF) >> 3) << 5) | (((rgb >> 16) & 0xFF) >> 3);
      [[fallthrough]];
    default:
      return Swap(rgb & 0xFFFFFF);
  }
}

// Picks one of three ways: pixels unchanged (a trivial object, or no object and equal formats),
// the default palettes of both formats (no object, different formats), or the caller's object. In
// the last case pxlo is kept as a bare pointer, so it must outlive the Translator.
Translator::Translator(XLATEOBJ* pxlo, ULONG sourceFormat, ULONG targetFormat) : pxlo_(pxlo) {
  if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL) != 0) {
    identity_ = sourceFormat == targetFormat;
    if (identity_ && pxlo == nullptr) return;
    if (pxlo != nullptr && (pxlo->flXlate & XO_TRIVIAL) != 0) {
      identity_ = true;
      return;
    }
    pxlo_ = nullptr;
    source_ = DefaultPalette(sourceFormat);
    target_ = DefaultPalette(targetFormat);
  }
  const int bpp = BitsPerPixel(sourceFormat);
  // Up to 8 bpp every pixel value is translated once in advance, at most 256 entries; the identity
  // cases have returned by now and leave the table empty.
  if (bpp > 0 && bpp <= 8) {
    table_.resize(size_t{1} << bpp);
    for (ULONG v = 0; v < table_.size(); ++v) table_[v] = Slow(v);
  }
}

ULONG Translator::Slow(ULONG value) const {
  if (pxlo_ != nullptr) return XLATEOBJ_iXlate(pxlo_, value);
  return FromRgb(target_, ToRgb(source_, value));
}

HPALETTE CreatePaletteObject(Palette palette) {
  auto& state = State();
  // The handle is made and its palette stored under one lock, so no other holder of the lock sees
  // the handle without its palette.
  std::lock_guard guard(state.lock);
  auto hpal = static_cast<HPALETTE>(state.NewHandle());
  state.palettes[hpal] = std::make_unique<Palette>(std::move(palette));
  return hpal;
}

XLATEOBJ* CreateXlate(HPALETTE source, ULONG sourceFormat, HPALETTE target, ULONG targetFormat) {
  auto xlate = std::make_unique<Xlate>();
  const Palette* s = FindPalette(source);
  const Palette* t = FindPalette(target);
  // The palettes are copied, so deleting either handle later does not change this translation. A
  // handle that is not found falls back to the default palette of its format.
  xlate->source = s ? *s : DefaultPalette(sourceFormat);
  xlate->target = t ? *t : DefaultPalette(targetFormat);
  xlate->sourceFormat = sourceFormat;
  xlate->targetFormat = targetFormat;
  auto& obj = xlate->obj;
  obj.iSrcType = static_cast<USHORT>(xlate->source.mode);
  obj.iDstType = static_cast<USHORT>(xlate->target.mode);
  if (xlate->source.mode == PAL_INDEXED) {
    for (ULONG rgb : xlate->source.colors) xlate->table.push_back(FromRgb(xlate->target, rgb & 0xFFFFFF));
    obj.flXlate = XO_TABLE;
    obj.cEntries = static_cast<ULONG>(xlate->table.size());
    // Taken only after the last push_back, since growing the vector would move its storage.
    // Handing the unique_ptr on below leaves the Xlate where it is, so the pointer stays good.
    obj.pulXlate = xlate->table.data();
  }
  if (xlate->target.mode == PAL_INDEXED && xlate->target.colors.size() == 2) obj.flXlate |= XO_TO_MONO;
  // Between equal palettes every colour stays what it is.
  const Palette& from = xlate->source;
  const Palette& to = xlate->target;
  if (from.mode == to.mode && from.colors == to.colors && std::equal(from.masks, from.masks + 3, to.masks))
    obj.flXlate |= XO_TRIVIAL;
  return Adopt(&EngineState::xlates, std::move(xlate));
}

void DeleteXlate(XLATEOBJ* pxlo) { Destroy<Xlate>(&EngineState::xlates, pxlo); }

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                       FLONG flBlue) {
  Palette palette;
  palette.mode = iMode;
  switch (iMode) {
    case PAL_INDEXED:
      // A null array is accepted only with a count of zero, which makes an empty palette; FromRgb
      // then answers 0 for it.
      if (cColors > 65536 || (cColors != 0 && pulColors == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      palette.colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      palette.masks[0] = flRed, palette.masks[1] = flGreen, palette.masks[2] = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  return CreatePaletteObject(std::move(palette));
}

SUITE_EXPORT BOOL EngDeletePalette(HPALETTE hpal) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  // An unknown or already deleted handle erases nothing and gives FALSE.
  return state.palettes.erase(hpal) != 0 ? TRUE : FALSE;
}

SUITE_EXPORT ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  // The trivial flag must be tested before the table, because CreateXlate may set both. With a
  // colour repeated in the palette, the table would send the later index to the earlier one, while
  // the trivial path keeps it.
  if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL) != 0) return iColor;
  if ((pxlo->flXlate & XO_TABLE) != 0 && pxlo->pulXlate != nullptr) {
    return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
  }
  Xlate* xlate = XlateOf(pxlo);
  if (xlate == nullptr) return iColor;
  return FromRgb(xlate->target, ToRgb(xlate->source, iColor));
}

SUITE_EXPORT ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  Xlate* xlate = XlateOf(pxlo);
  if (xlate == nullptr || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) return 0;
  const Palette& palette = iPal == XO_SRCPALETTE ? xlate->source : xlate->target;
  if (palette.mode != PAL_INDEXED) return 0;
  const auto count = static_cast<ULONG>(palette.colors.size());
  // A null buffer asks only for the number of entries; otherwise at most cPal of them are copied
  // and the number copied is returned.
  if (pPal == nullptr) return count;
  const ULONG n = std::min(count, cPal);
  for (ULONG i = 0; i < n; ++i) pPal[i] = palette.colors[i] & 0xFFFFFF;
  return n;
}
