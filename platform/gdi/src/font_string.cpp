// String objects: glyph indexes by the face's cmap, baseline positions rounded to pixels, and
// the enumeration in batches of at most 64 glyphs with their definitions.
#include <algorithm>
#include <cmath>

#include "font_realize.h"

namespace platform::gdi {
namespace {

// Lays out text as a string object and hands its glyphs to a driver. CreateString maps characters
// to handles, walks the baseline to place them and works out the background box, then registers
// the object so that later calls can find it by its STROBJ pointer. Define attaches glyph data,
// either for the whole string at creation or batch by batch in STROBJ_bEnum. The enumeration
// position is kept in the object, so STROBJ_vEnumStart must be called before a second pass.
constexpr ULONG kBatch = 64;

// obj has to stay the first member, because the STROBJ pointer given out is also the address of
// the String. It points into text and positions, so neither may be resized once set up. The font
// is not owned.
struct String {
  STROBJ obj{};
  Realization* font = nullptr;
  ULONG mode = FO_GLYPHBITS;
  std::u16string text;
  std::vector<GLYPHPOS> positions;
  std::size_t next = 0;
};

String* StringOf(STROBJ* pstro) { return Registered<String>(&EngineState::strings, pstro); }

// Fills the glyph definitions of positions [from, to); false when a glyph cannot be had. A
// device font's glyphs have none.
bool Define(String& s, std::size_t from, std::size_t to) {
  if (!s.font->face) return true;
  for (std::size_t i = from; i < to; ++i) {
    const GLYPHDATA* gd = s.font->Glyph(s.positions[i].hg, s.mode);
    if (!gd) return false;
    // The definition belongs to the font's glyph cache, so the string only borrows it and must not
    // free it.
    s.positions[i].pgdf = const_cast<GLYPHDEF*>(&gd->gdf);
  }
  return true;
}

FLONG Direction(double escapement) {
  // The angle is compared in tenths of a degree, and adding 3600 before the second remainder makes
  // negative ones positive: -90 degrees gives -900, then 2700. Anything but a right angle yields
  // no flags.
  const long tenths = std::lround(escapement * 1800 / M_PI) % 3600;
  switch ((tenths + 3600) % 3600) {
    case 0:
      return SO_HORIZONTAL;
    case 900:
      return SO_VERTICAL | SO_REVERSED;  // up the page
    case 1800:
      return SO_HORIZONTAL | SO_REVERSED;
    case 2700:
      return SO_VERTICAL;
    default:
      return 0;
  }
}

}  // namespace

STROBJ* CreateString(FONTOBJ* pfo, POINTL origin, const WCHAR* text, ULONG count, const INT* dx, ULONG glyphMode,
                     bool positionsGiven) {
  Realization* font = RealizationOf(pfo);
  if (!font || (text == nullptr && count != 0) || count > (1u << 20) ||
      (glyphMode != FO_GLYPHBITS && glyphMode != FO_PATHOBJ))
    return nullptr;
  auto s = std::make_unique<String>();
  static_assert(offsetof(String, obj) == 0);
  s->font = font;
  s->mode = glyphMode;
  s->text.assign(text, count);
  s->positions.resize(count);
  const double c = std::cos(font->escapement), sn = std::sin(font->escapement);
  const bool fixed = dx == nullptr && font->FixedPitch() && count > 0;
  // The fixed advance is rounded once, so that the positions agree with the ulCharInc reported
  // below. An advance of 7.4 becomes 7 and places glyphs at 0, 7 and 14.
  const LONG charInc = fixed ? LONG(std::lround(font->Advance(font->Handle(s->text[0])))) : 0;
  double along = 0;
  for (ULONG i = 0; i < count; ++i) {
    GLYPHPOS& gp = s->positions[i];
    gp.hg = font->Handle(s->text[i]);
    // Each position is rounded from the exact running sum, so errors do not build up: proportional
    // advances of 7.4 give 0, 7, 15 and 22. Y is subtracted because device rows count downwards.
    gp.ptl = {DeviceCoordinate(origin.x + along * c), DeviceCoordinate(origin.y - along * sn)};
    along += dx ? double(dx[i]) : fixed ? double(charInc) : font->Advance(gp.hg);
  }
  STROBJ& so = s->obj;
  so.cGlyphs = count;
  so.flAccel = Direction(font->escapement) | (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT);
  so.ulCharInc = fixed && (so.flAccel & (SO_HORIZONTAL | SO_VERTICAL)) ? ULONG(charInc) : 0;
  so.pwszOrg = s->text.data();
  // The background: the cell from the ascent to the descent along the whole advance.
  const double up = font->Ascent(), down = font->Descent();
  const double ux = -sn, uy = -c;  // the ascender's direction on the page
  const double endX = along * c, endY = -along * sn;
  // These are the four corners of the possibly rotated cell, relative to the origin. With no
  // rotation, origin (100,200), advance 50, ascent 12 and descent 3, the box becomes
  // (100,188)-(150,203).
  const double xs[4] = {up * ux, endX + up * ux, -down * ux, endX - down * ux};
  const double ys[4] = {up * uy, endY + up * uy, -down * uy, endY - down * uy};
  const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  so.rclBkGround = {DeviceCoordinate(std::floor(origin.x + minX)), DeviceCoordinate(std::floor(origin.y + minY)),
                    DeviceCoordinate(std::ceil(origin.x + maxX)), DeviceCoordinate(std::ceil(origin.y + maxY))};
  if (positionsGiven) {
    // One glyph without data fails the whole creation here; when positions are not given, that
    // failure appears only during enumeration.
    if (!Define(*s, 0, count)) return nullptr;
    so.pgp = s->positions.data();
  }
  return Adopt(&EngineState::strings, std::move(s));
}

void DeleteString(STROBJ* pstro) { Destroy<String>(&EngineState::strings, pstro); }

TextExtent MeasureString(FONTOBJ* pfo, const WCHAR* text, ULONG count) {
  TextExtent extent;
  Realization* font = RealizationOf(pfo);
  if (!font || (text == nullptr && count != 0)) return extent;
  double along = 0;
  for (ULONG i = 0; i < count; ++i) along += font->Advance(font->Handle(text[i]));
  // The advances are summed unrounded and rounded once, so for a fixed-pitch font the result can
  // differ from CreateString's whole-pixel steps.
  extent.advance = DeviceCoordinate(along);
  extent.ascent = font->Ascent();
  extent.descent = font->Descent();
  return extent;
}

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT void STROBJ_vEnumStart(STROBJ* pstro) {
  if (String* s = StringOf(pstro)) s->next = 0;
}

SUITE_EXPORT BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  String* s = StringOf(pstro);
  if (!s || pc == nullptr || ppgpos == nullptr) return BOOL(DDI_ERROR);
  const std::size_t count = s->positions.size();
  // A string that exposes pgp is handed out whole. Otherwise 150 glyphs come as 64, 64 and 22, and
  // the last call returns FALSE although it still delivers glyphs.
  const std::size_t from = pstro->pgp ? 0 : s->next;
  const std::size_t to = pstro->pgp ? count : std::min(count, from + kBatch);
  // On failure neither the outputs nor the position have changed.
  if (!Define(*s, from, to)) return BOOL(DDI_ERROR);
  *pc = ULONG(to - from);
  *ppgpos = s->positions.data() + from;
  s->next = to;
  return to < count ? TRUE : FALSE;
}
