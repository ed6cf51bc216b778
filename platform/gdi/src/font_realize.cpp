// Realized fonts and the FONTOBJ services: glyph bits rendered by FreeType in one bit, glyph
// outlines in 28.4 device space with quadratic curves raised to cubics, both cached per glyph.
#include "font_realize.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstring>

namespace platform::gdi {
namespace {

// Keeps the working state of realized fonts and serves the FONTOBJ calls on them. Each service
// finds the Realization behind the FONTOBJ, and Glyph loads bits or a path on first use and caches
// them. The size and transform of the FreeType face are shared by all loads, so Glyph and Advance
// use it under the realization's lock. Bits are rendered with FreeType's transform set; paths are
// loaded in font units and taken to device space by OutlinePath. Glyph serves only faces loaded
// from files, while handles and advances also come from drivers.
constexpr double kObliqueShear = 0x0366A / 65536.0;  // the slant of a simulated italic

// Sixteen steps per pixel: 2.5 pixels become 40.
FIX ToFix(double pixels) { return FIX(std::lround(pixels * 16)); }

// Outline points as device positions in 28.4 relative to the glyph origin.
class OutlinePath {
 public:
  OutlinePath(const XFORML& m, double unitsToPixels) : m_(m), k_(unitsToPixels) {}
  POINTFIX Device(double x, double y) const {  // font units, y up
    // The sign of y turns here, before the matrix, because the matrix expects y to grow downward.
    const double nx = x * k_, ny = -y * k_;
    return {ToFix(m_.eM11 * nx + m_.eM21 * ny), ToFix(m_.eM12 * nx + m_.eM22 * ny)};
  }
  PATHOBJ* Build(const FT_Outline& o) const;

 private:
  // Held by reference, so the transform must outlive the builder; LoadPath passes the
  // realization's own.
  const XFORML& m_;
  double k_;
};

struct Pt {
  double x, y;
};

PATHOBJ* OutlinePath::Build(const FT_Outline& o) const {
  // The caller owns the returned path. An outline without contours still gives a path, just an
  // empty one.
  PATHOBJ* ppo = EngCreatePath();
  if (ppo == nullptr) return nullptr;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int last = o.contours[c];
    // Contour ends must rise and stay within the points. The first one that does not ends the
    // walk, and the figures built so far are kept.
    if (last < first || last >= o.n_points) break;
    const int n = last - first + 1;
    auto point = [&](int i) { return Pt{double(o.points[first + i].x), double(o.points[first + i].y)}; };
    auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[first + i]); };
    // Start on an on-curve point: the first, else the last, else the middle of the two; the
    // other points follow in order, and the start closes the figure.
    std::vector<std::pair<Pt, int>> seq;
    Pt start = point(0);
    if (tag(0) == FT_CURVE_TAG_ON) {
      for (int i = 1; i < n; ++i) seq.push_back({point(i), tag(i)});
    } else if (tag(n - 1) == FT_CURVE_TAG_ON) {
      start = point(n - 1);
      for (int i = 0; i < n - 1; ++i) seq.push_back({point(i), tag(i)});
    } else {
      start = {(point(0).x + point(n - 1).x) / 2, (point(0).y + point(n - 1).y) / 2};
      for (int i = 0; i < n; ++i) seq.push_back({point(i), tag(i)});
    }
    // This closing on-curve point also bounds the walk below: a run of conic controls ends here at
    // the latest, so reading seq[i] stays in range.
    seq.push_back({start, FT_CURVE_TAG_ON});
    PATHOBJ_bMoveTo(ppo, Device(start.x, start.y));
    Pt current = start;
    auto cubic = [&](Pt a, Pt b, Pt p) {
      POINTFIX f[3] = {Device(a.x, a.y), Device(b.x, b.y), Device(p.x, p.y)};
      PATHOBJ_bPolyBezierTo(ppo, f, 3);
      current = p;
    };
    // Along one axis, a quadratic from 0 to 6 with control 3 becomes a cubic with controls 2 and
    // 4. It starts at current, which cubic moves on after each piece.
    auto conic = [&](Pt control, Pt p) {  // a quadratic is the cubic with controls 2/3 of the way
      cubic({current.x + 2.0 / 3 * (control.x - current.x), current.y + 2.0 / 3 * (control.y - current.y)},
            {p.x + 2.0 / 3 * (control.x - p.x), p.y + 2.0 / 3 * (control.y - p.y)}, p);
    };
    for (std::size_t i = 0; i < seq.size();) {
      if (seq[i].second == FT_CURVE_TAG_CONIC) {
        Pt control = seq[i++].first;
        while (seq[i].second == FT_CURVE_TAG_CONIC) {  // the start, last, is on the curve
          // Two conic controls in a row imply an on-curve point halfway between them: controls at
          // 10 and 20 meet at 15.
          conic(control, {(control.x + seq[i].first.x) / 2, (control.y + seq[i].first.y) / 2});
          control = seq[i++].first;
        }
        conic(control, seq[i++].first);
      } else if (seq[i].second == FT_CURVE_TAG_CUBIC && i + 2 < seq.size()) {
        cubic(seq[i].first, seq[i + 1].first, seq[i + 2].first);
        i += 3;
      } else {
        if (i + 1 < seq.size()) {  // the closing line to the start is the figure's close
          POINTFIX f = Device(seq[i].first.x, seq[i].first.y);
          PATHOBJ_bPolyLineTo(ppo, &f, 1);
          current = seq[i].first;
        }
        ++i;
      }
    }
    PATHOBJ_bCloseFigure(ppo);
    first = last + 1;
  }
  return ppo;
}

// Metrics of a glyph from its ink box (pixels relative to the origin, y down) and advance.
void FillMetrics(GLYPHDATA& gd, HGLYPH hg, const RECTL& ink, double advance, double escapement) {
  // The caller gives the advance in pixels along the baseline. fxD keeps that length, while ptqD
  // turns it into a device vector.
  gd.hg = hg;
  gd.fxD = ToFix(advance);
  gd.fxA = ink.left * 16;
  gd.fxAB = ink.right * 16;
  // These two are measured upward from the baseline, so the sign flips: an ink top of -10 pixels
  // becomes 160.
  gd.fxInkTop = -ink.top * 16;
  gd.fxInkBottom = -ink.bottom * 16;
  gd.rclInk = ink;
  // In 32.32 fixed point. At 90 degrees an advance of 10 pixels gives x 0 and y -10, since device
  // y grows downward.
  gd.ptqD.x = LONGLONG(std::llround(advance * std::cos(escapement) * 4294967296.0));
  gd.ptqD.y = LONGLONG(std::llround(-advance * std::sin(escapement) * 4294967296.0));
}

}  // namespace

GlyphEntry::~GlyphEntry() {
  // The path is an engine object and needs its own delete call.
  if (path.gdf.ppo) EngDeletePath(path.gdf.ppo);
}

Realization::~Realization() {
  // The FreeType face goes before its library, which would otherwise close it first and leave ft
  // dangling. The file bytes that ft reads belong to the member face, released only after this
  // body has run.
  cache.clear();
  if (ft) FT_Done_Face(ft);
  if (library) FT_Done_FreeType(library);
  if (pxo) DeleteXform(pxo);
}

LONG Realization::Ascent() const {
  const IFIMETRICS* ifi = face ? face->Ifi() : deviceIfi;
  // 900 units at 1000 per em and 20 pixels give 18. The lower bound of 1 keeps a driver record
  // with a zero em from dividing by zero.
  return LONG(std::lround(ifi->fwdWinAscender * emPixels / std::max<int>(1, ifi->fwdUnitsPerEm)));
}
LONG Realization::Descent() const {
  const IFIMETRICS* ifi = face ? face->Ifi() : deviceIfi;
  return LONG(std::lround(ifi->fwdWinDescender * emPixels / std::max<int>(1, ifi->fwdUnitsPerEm)));
}

bool Realization::FixedPitch() const {
  const IFIMETRICS* ifi = face ? face->Ifi() : deviceIfi;
  // Either sign is enough, as a driver may set just one of them.
  return (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) != 0 || (ifi->jWinPitchAndFamily & 3) == FIXED_PITCH;
}

HGLYPH Realization::Handle(WCHAR c) const {
  // A file font answers from its cmap alone; the fallback to a default character below is for
  // driver fonts.
  if (face) return face->tables.cmap.Glyph(c);
  const FD_GLYPHSET* set = device->GlyphSet(obj.iFace);
  if (set == nullptr || set->cRuns == 0) return 0;
  // The character itself is looked up first, then the driver's default. In a run from 0x41,
  // character 0x43 takes phg[2]; a run without handles uses the character code as its handle.
  for (WCHAR wanted : {c, deviceIfi->wcDefaultChar}) {
    const WCRUN* runs = set->awcrun;
    for (ULONG r = 0; r < set->cRuns; ++r)
      if (wanted >= runs[r].wcLow && wanted - runs[r].wcLow < runs[r].cGlyphs)
        return runs[r].phg ? runs[r].phg[wanted - runs[r].wcLow] : HGLYPH(wanted);
  }
  // Neither character is in the set, so its first glyph stands in.
  const WCRUN& first = set->awcrun[0];
  return first.phg && first.cGlyphs ? first.phg[0] : HGLYPH(first.wcLow);
}

double Realization::Advance(HGLYPH hg) {
  // Taken here, so a caller must not already hold it.
  std::lock_guard guard(lock);
  const auto known = advances.find(hg);
  if (known != advances.end()) return known->second;
  if (!face) {  // the driver's advance
    GLYPHDATA data{};
    // A failed query returns 0 without being stored, so the next call asks again.
    if (!device->GlyphData(&obj, hg, data)) return 0;
    return advances.emplace(hg, data.fxD / 16.0).first->second;
  }
  if (hg >= face->tables.numGlyphs) return 0;
  FT_Fixed units = 0;
  if (FT_Get_Advance(ft, FT_UInt(hg), FT_LOAD_NO_SCALE, &units) != 0) return 0;
  // Scaled from font units without hinting or rounding: 500 units at 1000 per em, 20 pixels and
  // stretch 1.5 give 15 pixels. Rotation is left out; FillMetrics adds it.
  double advance = double(units) * emPixels / face->tables.head.unitsPerEm * stretch;
  if (obj.flFontType & FO_SIM_BOLD) advance += emPixels / 24;
  advances.emplace(hg, advance);
  return advance;
}

bool Realization::LoadBits(HGLYPH hg, GlyphEntry& entry) {
  // Expects the lock held and FreeType's stretch and rotation transform in place, since the load
  // applies it to the outline.
  if (FT_Load_Glyph(ft, FT_UInt(hg), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = ft->glyph;
  if (obj.flFontType & FO_SIM_ITALIC) FT_GlyphSlot_Oblique(slot);
  if (obj.flFontType & FO_SIM_BOLD) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& b = slot->bitmap;
  LONG cx = LONG(b.width), cy = LONG(b.rows);
  // bitmap_top counts upward from the origin, the ink box downward: a top of 12 with 15 rows spans
  // -12 to 3.
  RECTL ink{slot->bitmap_left, -slot->bitmap_top, slot->bitmap_left + cx, -slot->bitmap_top + cy};
  const bool blank = cx == 0 || cy == 0;
  // A glyph without ink, such as a space, gets one clear pixel at the origin, so a bitmap never
  // has a zero side.
  if (blank) cx = cy = 1, ink = {0, 0, 1, 1};
  // Rows are packed to whole bytes: 9 pixels take 2.
  const std::size_t stride = std::size_t(cx + 7) / 8;
  const std::size_t bytes = std::max(sizeof(GLYPHBITS), offsetof(GLYPHBITS, aj) + stride * std::size_t(cy));
  entry.bitmap.reset(new BYTE[bytes]());
  auto* gb = reinterpret_cast<GLYPHBITS*>(entry.bitmap.get());
  gb->ptlOrigin = {ink.left, ink.top};
  gb->sizlBitmap = {cx, cy};
  // FreeType's rows may be padded wider, so they are copied one by one. The copy is needed because
  // the slot is overwritten by the next load.
  if (!blank)
    for (LONG y = 0; y < cy; ++y) std::memcpy(gb->aj + y * stride, b.buffer + std::ptrdiff_t(y) * b.pitch, stride);
  entry.bits.gdf.pgb = gb;
  return true;
}

bool Realization::LoadPath(HGLYPH hg, GlyphEntry& entry) {
  // Expects the lock held and FreeType's transform cleared, as Glyph arranges; the points then
  // arrive in plain font units.
  if (FT_Load_Glyph(ft, FT_UInt(hg), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& outline = slot->outline;
  if (obj.flFontType & FO_SIM_BOLD) {
    // The same 1/24 em that Advance adds, in font units: 2048 per em gives 85.
    const FT_Pos strength = face->tables.head.unitsPerEm / 24;
    FT_Outline_EmboldenXY(&outline, strength, strength);
  }
  if (obj.flFontType & FO_SIM_ITALIC) {
    // Shifts x by about 0.21 of y, so a point 1000 units up moves some 213 to the right. Done
    // before the device transform, so the slant turns with the text.
    FT_Matrix shear{0x10000, FT_Fixed(kObliqueShear * 65536), 0, 0x10000};
    FT_Outline_Transform(&outline, &shear);
  }
  // The factor is 1 because xform already holds the scale from font units to pixels.
  const OutlinePath builder(xform, 1.0);
  PATHOBJ* ppo = builder.Build(outline);
  if (ppo == nullptr) return false;
  entry.path.gdf.ppo = ppo;
  return true;
}

const GLYPHDATA* Realization::Glyph(HGLYPH hg, ULONG mode) {
  if (!face || hg >= face->tables.numGlyphs || (mode != FO_GLYPHBITS && mode != FO_PATHOBJ)) return nullptr;
  // Advance takes the same lock, so it is called before the guard below; under a plain mutex the
  // reverse order would deadlock.
  const double advance = Advance(hg);
  std::lock_guard guard(lock);
  auto& slot = cache[hg];
  // Entries are held by pointer, so growth of the cache does not move glyph data already handed
  // out. After a failed load the entry stays with its flag unset, and the next call tries again.
  if (!slot) slot = std::make_unique<GlyphEntry>();
  GlyphEntry& entry = *slot;
  if (mode == FO_GLYPHBITS && !entry.haveBits) {
    if (!LoadBits(hg, entry)) return nullptr;
    const GLYPHBITS* gb = entry.bits.gdf.pgb;
    FillMetrics(
        entry.bits, hg,
        {gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + gb->sizlBitmap.cx, gb->ptlOrigin.y + gb->sizlBitmap.cy},
        advance, escapement);
    entry.haveBits = true;
  }
  if (mode == FO_PATHOBJ && !entry.havePath) {
    FT_Set_Transform(ft, nullptr, nullptr);  // outlines are transformed here, in font units
    const bool loaded = LoadPath(hg, entry);
    // The matrix set by RealizeTrueType is put back even after a failed load; without it later
    // bitmaps would come out unstretched and unrotated.
    FT_Matrix m{FT_Fixed(std::lround(stretch * std::cos(escapement) * 65536)),
                FT_Fixed(std::lround(-std::sin(escapement) * 65536)),
                FT_Fixed(std::lround(stretch * std::sin(escapement) * 65536)),
                FT_Fixed(std::lround(std::cos(escapement) * 65536))};
    FT_Set_Transform(ft, &m, nullptr);
    if (!loaded) return nullptr;
    RECTFX bounds{};
    PATHOBJ_vGetBounds(entry.path.gdf.ppo, &bounds);
    // Fixed-point bounds widen to whole pixels, down on the left and top, up on the right and
    // bottom: 5 to 35 sixteenths become 0 to 3. A path without curves gets an empty box.
    const RECTL ink = entry.path.gdf.ppo->cCurves == 0 ? RECTL{0, 0, 0, 0}
                                                       : RECTL{bounds.xLeft >> 4, bounds.yTop >> 4,
                                                               (bounds.xRight + 15) >> 4, (bounds.yBottom + 15) >> 4};
    FillMetrics(entry.path, hg, ink, advance, escapement);
    entry.havePath = true;
  }
  return mode == FO_GLYPHBITS ? &entry.bits : &entry.path;
}

Realization* RealizationOf(FONTOBJ* pfo) { return Registered<Realization>(&EngineState::fonts, pfo); }

// The FONTOBJ is the realization's first member, so the two addresses agree.
FONTOBJ* AdoptRealization(std::unique_ptr<Realization> r) {
  static_assert(offsetof(Realization, obj) == 0);
  return Adopt(&EngineState::fonts, std::move(r));
}

void ReleaseFont(FONTOBJ* pfo) { Destroy<Realization>(&EngineState::fonts, pfo); }

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  Realization* r = RealizationOf(pfo);
  if (!r) return nullptr;
  // For a file font this block belongs to the shared Face, so a write through the pointer would
  // reach every realization of it.
  return const_cast<IFIMETRICS*>(r->face ? r->face->Ifi() : r->deviceIfi);
}

SUITE_EXPORT ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  Realization* r = RealizationOf(pfo);
  if (!r || cGlyph == 0 || phg == nullptr || ppvGlyph == nullptr) return 0;
  // One glyph is served per call whatever cGlyph asks, and the return value 1 tells the caller so.
  // The data stays owned by the cache.
  const GLYPHDATA* gd = r->Glyph(phg[0], iMode);
  if (!gd) return 0;
  *ppvGlyph = const_cast<GLYPHDATA*>(gd);
  return 1;
}

SUITE_EXPORT XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  Realization* r = RealizationOf(pfo);
  // The transform object belongs to the realization, which deletes it in its destructor.
  return r ? r->pxo : nullptr;
}

SUITE_EXPORT ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  Realization* r = RealizationOf(pfo);
  if (!r) return 0;
  if (!r->face) {  // the handles of the driver's glyph set
    // Without a buffer only the count is returned, so a caller can size phg first. Handles follow
    // the runs, and one shared by two characters appears twice.
    const FD_GLYPHSET* set = r->device->GlyphSet(pfo->iFace);
    ULONG count = 0;
    for (ULONG i = 0; set && i < set->cRuns; ++i) {
      const WCRUN& run = set->awcrun[i];
      for (USHORT k = 0; k < run.cGlyphs; ++k, ++count)
        if (phg) phg[count] = run.phg ? run.phg[k] : HGLYPH(run.wcLow + k);
    }
    return count;
  }
  // The handles of a file font are simply its glyph indices, from 0 to numGlyphs - 1.
  const ULONG count = r->face->tables.numGlyphs;
  if (phg)
    for (ULONG i = 0; i < count; ++i) phg[i] = i;
  return count;
}

SUITE_EXPORT PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  Realization* r = RealizationOf(pfo);
  if (!r || !r->face) {
    if (pcjFile) *pcjFile = 0;
    return nullptr;
  }
  // The size and pointer cover the whole file, for a collection with all its faces. The bytes
  // belong to the shared Face and are not the caller's to free.
  if (pcjFile) *pcjFile = ULONG(r->face->file->size());
  return const_cast<BYTE*>(r->face->file->data());
}
