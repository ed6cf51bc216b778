// Glyphs of realized fonts: bits as ink inside the glyph's box from the file, outlines exact in
// 28.4, blanks, string objects in batches with their positions, the glyph set, and text drawn by
// the engine and through a memory device context.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "font_file.h"
#include "platform/global_memory.h"
#include "platformgdi/fonts.h"
#include "platformgdi/memory_dc.h"
#include "platformgdi_testing/kit.h"
#include "platform_testing/ansi_code_page.h"

using namespace font_tests;
using namespace platformgdi_testing;

namespace {

// Compares what the engine makes of glyphs and strings with figures worked out from the font file.
// FontFile supplies glyph numbers, advances, boxes and contours in font units; a test scales them
// by pixels per em over units per em, turns y downward, and sets them against the results of
// FONTOBJ_cGetGlyphs, path enumeration or STROBJ_bEnum. Strings must be restarted with
// STROBJ_vEnumStart before their batches are read. The drawing tests then count pixels on a
// TestBitmap, first with EngTextOut and last through a device context.
FontPtr Realize(const std::u16string& face, LONG height, LONG escapement = 0) {
  return MakeFont(LogicalFont(face, height, 400, false, escapement));
}

// The mode decides which member of gdf may be read: pgb after FO_GLYPHBITS, ppo after FO_PATHOBJ.
// Null stands for a glyph the font could not deliver.
const GLYPHDATA* Glyph(FONTOBJ* pfo, HGLYPH hg, ULONG mode) {
  PVOID data = nullptr;
  return FONTOBJ_cGetGlyphs(pfo, mode, 1, &hg, &data) == 1 ? static_cast<GLYPHDATA*>(data) : nullptr;
}

bool Bit(const GLYPHBITS* gb, LONG x, LONG y) {
  // Rows are padded to whole bytes and the leftmost pixel is the highest bit. With a width of 10 a
  // row takes 2 bytes, so pixel (9, 1) is in byte 1 * 2 + 1 = 3, shifted down by 6.
  return (gb->aj[y * ((gb->sizlBitmap.cx + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

class FontGlyphTest : public ::testing::Test {
 protected:
  // The tests here only read the catalog, so loading it afresh beforehand is enough.
  void SetUp() override { platform::gdi::ReloadFontCatalog(); }
};

// The ink of a glyph lies inside the glyph's box from its file, scaled, and reaches each side of
// it within a pixel, for a few faces, letters and sizes.
TEST_F(FontGlyphTest, GlyphBitsAreInkInsideTheirBox) {
  const struct {
    const char16_t* face;
    const char* file;
  } faces[] = {{u"Arial", kLiberationSans}, {u"Times New Roman", kLiberationSerif}, {u"Courier New", kLiberationMono}};
  for (const auto& f : faces) {
    const FontFile file(f.file);
    for (LONG em : {12, 40, 150}) {
      FontPtr font = Realize(f.face, -em);
      for (char16_t c : {u'H', u'o', u'g', u'@'}) {
        const unsigned glyph = file.Glyph(c);
        int box[4];
        file.Contours(glyph, box);
        // Pixels per font unit; in an em of 2048 units at 40 pixels, 1024 units come to 20 pixels.
        const double k = double(em) / file.UnitsPerEm();
        const GLYPHDATA* gd = Glyph(font.get(), glyph, FO_GLYPHBITS);
        ASSERT_NE(gd, nullptr);
        const GLYPHBITS* gb = gd->gdf.pgb;
        // Starts inside out, so the first ink pixel replaces all four values. A glyph without ink
        // would keep these extremes and fail the comparisons below.
        LONG left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
          for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
            if (Bit(gb, x, y)) {
              // ptlOrigin places the bitmap's top left corner relative to the glyph's origin.
              // Adding 1 makes right and bottom the outer edges of the last pixel, which is what
              // the box from the file describes.
              left = std::min(left, gb->ptlOrigin.x + x), right = std::max(right, gb->ptlOrigin.x + x + 1);
              top = std::min(top, gb->ptlOrigin.y + y), bottom = std::max(bottom, gb->ptlOrigin.y + y + 1);
            }
        const std::string where = std::to_string(em) + " px '" + char(c) + "'";
        const double tolerance = 1.5;  // hinting moves edges by up to a pixel
        EXPECT_NEAR(left, box[0] * k, tolerance) << where;
        EXPECT_NEAR(right, box[2] * k, tolerance) << where;
        // The file's y grows upward and the bitmap's downward, so the top edge is yMax negated: 20
        // pixels above the baseline is -20.
        EXPECT_NEAR(top, -box[3] * k, tolerance) << where;
        EXPECT_NEAR(bottom, -box[1] * k, tolerance) << where;
        EXPECT_EQ(gd->hg, glyph);
        // fxD counts sixteenths of a pixel. The tolerance of one such unit means the advance
        // follows the file's linear width and is not rounded to whole pixels.
        EXPECT_NEAR(gd->fxD / 16.0, file.Advance(glyph) * k, 1.0 / 16) << where;
      }
    }
  }
}

TEST_F(FontGlyphTest, BlankGlyphIsOnePixelWithoutInkAndAnEmptyPath) {
  const FontFile file(kLiberationSans);
  FontPtr font = Realize(u"Arial", -40);
  const GLYPHDATA* space = Glyph(font.get(), file.Glyph(u' '), FO_GLYPHBITS);
  ASSERT_NE(space, nullptr);
  // A blank still has a bitmap of one clear pixel, so code that walks the bits needs no special
  // case for a size of zero.
  EXPECT_EQ(space->gdf.pgb->sizlBitmap.cx, 1);
  EXPECT_EQ(space->gdf.pgb->sizlBitmap.cy, 1);
  EXPECT_EQ(space->gdf.pgb->aj[0], 0);
  const GLYPHDATA* path = Glyph(font.get(), file.Glyph(u' '), FO_PATHOBJ);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->gdf.ppo->cCurves, 0u);
  // TrueType glyph numbers have 16 bits, so no font can contain this one.
  EXPECT_EQ(Glyph(font.get(), 0xFFFFFF, FO_GLYPHBITS), nullptr);  // no such glyph
  // A null buffer asks only for the count, which must match the number of glyphs in maxp.
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(font.get(), nullptr), file.U16("maxp", 4));
}

// One element of a path as enumerated: 'M' start of a figure, 'L' line point, 'C' curve point,
// 'Z' close.
struct Step {
  char kind;
  // Device coordinates in 28.4 fixed point with y downward; both are 0 for a close.
  FIX x, y;
  // Exact comparison without a tolerance, so the expected path has to round just as the engine
  // does.
  bool operator==(const Step& o) const { return kind == o.kind && x == o.x && y == o.y; }
};
// Lets a failed comparison print its steps as readable text.
std::ostream& operator<<(std::ostream& out, const Step& s) { return out << s.kind << '(' << s.x << ',' << s.y << ')'; }

std::vector<Step> Enumerate(PATHOBJ* ppo) {
  std::vector<Step> steps;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd{};
  BOOL more = TRUE;
  while (more) {
    // The return value tells whether more batches follow this one, so the last batch arrives
    // together with FALSE. Its points are therefore handled before the loop tests the value.
    more = PATHOBJ_bEnum(ppo, &pd);
    for (ULONG i = 0; i < pd.count; ++i) {
      // Only the first point of a batch that begins a figure is a start; the others take the
      // batch's type. Four points flagged as both a beginning and Béziers give M, C, C, C.
      const char kind = (i == 0 && (pd.flags & PD_BEGINSUBPATH)) ? 'M' : (pd.flags & PD_BEZIERS) ? 'C' : 'L';
      steps.push_back({kind, pd.pptfx[i].x, pd.pptfx[i].y});
    }
    if (pd.flags & PD_CLOSEFIGURE) steps.push_back({'Z', 0, 0});
  }
  return steps;
}

// The expected path of a glyph at 16 font units a pixel: a font unit is one 28.4 unit, y turned
// down; quadratic pieces as cubics with controls two thirds of the way, rounded once.
std::vector<Step> ExpectedPath(const std::vector<std::vector<ContourPoint>>& contours) {
  std::vector<Step> steps;
  // Called only on finished values, so midpoints and control points keep their fractions until the
  // end.
  auto fix = [](double v) { return FIX(std::lround(v)); };
  for (const auto& contour : contours) {
    // On-curve points with the implied midpoints between two off-curve points.
    std::vector<std::pair<double, double>> pts;
    // Runs parallel to pts, so a point must be added to both together.
    std::vector<bool> on;
    const std::size_t n = contour.size();
    std::size_t first = 0;
    while (first < n && !contour[first].onCurve) ++first;
    // Goes round the contour from an on-curve point and includes k = n, which adds the starting
    // point again. The list thus ends on the curve, and the last off-curve point has an end point
    // after it.
    for (std::size_t k = 0; k <= n; ++k) {
      const ContourPoint& p = contour[(first + k) % n];
      // Two off-curve points in a row imply an on-curve point halfway: (0, 100) and (100, 100)
      // give (50, 100).
      if (!p.onCurve && !on.empty() && !on.back()) {
        pts.push_back({(pts.back().first + p.x) / 2.0, (pts.back().second + p.y) / 2.0});
        on.push_back(true);
      }
      pts.push_back({double(p.x), double(p.y)});
      on.push_back(p.onCurve);
    }
    steps.push_back({'M', fix(pts[0].first), fix(-pts[0].second)});
    for (std::size_t i = 1; i < pts.size(); ++i) {
      if (on[i]) {
        // A line back to the starting point is left out, since the close step draws it.
        if (i + 1 < pts.size()) steps.push_back({'L', fix(pts[i].first), fix(-pts[i].second)});
        continue;
      }
      // Neighbours of an off-curve point are on the curve here: the list begins and ends that way,
      // and the loop above separated adjacent off-curve points.
      const auto p0 = pts[i - 1], c = pts[i], p2 = pts[i + 1];
      // For p0 (0, 0), c (30, 60) and p2 (60, 0) the two controls are (20, 40) and (40, 40), and y
      // is then negated to -40.
      steps.push_back(
          {'C', fix(p0.first + 2.0 / 3 * (c.first - p0.first)), fix(-(p0.second + 2.0 / 3 * (c.second - p0.second)))});
      steps.push_back(
          {'C', fix(p2.first + 2.0 / 3 * (c.first - p2.first)), fix(-(p2.second + 2.0 / 3 * (c.second - p2.second)))});
      steps.push_back({'C', fix(p2.first), fix(-p2.second)});
      // Skips p2, which the curve has already reached. A curve that ends at the starting point is
      // kept in full, unlike a closing line.
      ++i;
    }
    steps.push_back({'Z', 0, 0});
  }
  return steps;
}

TEST_F(FontGlyphTest, OutlinePathsAreExact) {
  const FontFile file(kLiberationSans);
  // An em of 2048 units gives 128 pixels. Another size would bring fractions into the straight
  // points too, and the one-to-one match with the file would be lost.
  FontPtr font = Realize(u"Arial", -LONG(file.UnitsPerEm() / 16));
  // H has only straight edges, while O and e bring in curves. The letters have to be simple
  // glyphs, because Contours throws on composite ones.
  for (char16_t c : {u'H', u'O', u'e'}) {
    const unsigned glyph = file.Glyph(c);
    const GLYPHDATA* gd = Glyph(font.get(), glyph, FO_PATHOBJ);
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(Enumerate(gd->gdf.ppo), ExpectedPath(file.Contours(glyph))) << char(c);
  }
}

TEST_F(FontGlyphTest, StringsEnumerateInBatchesOf64WithPositions) {
  const FontFile file(kLiberationSans);
  FontPtr font = Realize(u"Arial", -100);
  const double k = 100.0 / file.UnitsPerEm();
  std::u16string text;
  for (int i = 0; i < 150; ++i) text += char16_t(u'A' + i % 26);
  StringPtr s = MakeString(font.get(), {10, 200}, text);
  ASSERT_TRUE(s);
  // No positions are stored in the string object itself, so the glyphs can only be had by
  // enumerating.
  EXPECT_EQ(s->pgp, nullptr);
  EXPECT_EQ(s->flAccel, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
  EXPECT_EQ(s->ulCharInc, 0u);
  STROBJ_vEnumStart(s.get());
  std::vector<ULONG> batches;
  // The pen position keeps its fraction and is rounded afresh for each glyph, so errors do not add
  // up. With an advance of 10.4 the glyphs stand at 0, 10, 21 and 31, not at 30 for the last.
  double along = 0;
  std::size_t index = 0;
  BOOL more = TRUE;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    more = STROBJ_bEnum(s.get(), &count, &gp);
    ASSERT_NE(ULONG(more), DDI_ERROR);
    batches.push_back(count);
    for (ULONG i = 0; i < count; ++i, ++index) {
      const unsigned glyph = file.Glyph(text[index]);
      EXPECT_EQ(gp[i].hg, glyph);
      EXPECT_EQ(gp[i].ptl.x, 10 + std::lround(along)) << index;
      EXPECT_EQ(gp[i].ptl.y, 200);
      ASSERT_NE(gp[i].pgdf, nullptr);
      EXPECT_GT(gp[i].pgdf->pgb->sizlBitmap.cx, 0);
      along += file.Advance(glyph) * k;
    }
  }
  // 64 + 64 + 22 = 150, the length of the text.
  EXPECT_EQ(batches, (std::vector<ULONG>{64, 64, 22}));
  EXPECT_EQ(s->rclBkGround.left, 10);
  EXPECT_NEAR(s->rclBkGround.right, 10 + along, 1);
  // The background box spans the font's Windows ascent and descent around the baseline at 200,
  // whatever letters the string holds.
  EXPECT_EQ(s->rclBkGround.top, 200 - std::lround(file.U16("OS/2", 74) * k));
  EXPECT_EQ(s->rclBkGround.bottom, 200 + std::lround(file.U16("OS/2", 76) * k));

  // Positions given at once, with their definitions, and Dx placing each glyph.
  std::vector<INT> dx(text.size(), 30);
  StringPtr given = MakeString(font.get(), {0, 0}, text, dx, FO_PATHOBJ, true);
  ASSERT_NE(given->pgp, nullptr);
  // The default placement flag is gone because the caller's Dx, not the font's advances, now sets
  // the positions.
  EXPECT_EQ(given->flAccel, SO_HORIZONTAL);
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(given->pgp[i].ptl.x, LONG(30 * i));
    ASSERT_NE(given->pgp[i].pgdf, nullptr);
  }
  // Advances no page holds stay device coordinates that can still be added to.
  const std::vector<INT> huge(3, INT_MAX);
  StringPtr far = MakeString(font.get(), {INT_MAX - 5, 0}, u"abc", huge);
  ASSERT_TRUE(far);
  // Adding INT_MAX to the start would overflow 32 bits. Positions stop at 1000000000 instead,
  // which leaves 1147483647 before INT_MAX for later sums.
  EXPECT_LE(far->rclBkGround.right, 1000000000);
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(far.get());
  STROBJ_bEnum(far.get(), &count, &gp);
  EXPECT_EQ(gp[2].ptl.x, 1000000000);
  STROBJ_vEnumStart(given.get());
  // With positions stored in advance the whole run comes in one call; the limit of 64 does not
  // apply.
  EXPECT_EQ(STROBJ_bEnum(given.get(), &count, &gp), FALSE);
  EXPECT_EQ(count, text.size());
}

TEST_F(FontGlyphTest, FixedPitchAndRotatedStrings) {
  const FontFile mono(kLiberationMono);
  FontPtr courier = Realize(u"Courier New", -100);
  const std::u16string text = u"iWi";
  StringPtr fixed = MakeString(courier.get(), {0, 100}, text);
  // For a fixed pitch the advance is rounded once and then multiplied. An advance of 60.4 puts the
  // third glyph at 120, where rounding 120.8 would give 121.
  const LONG inc = std::lround(mono.Advance(mono.Glyph(u'W')) * 100.0 / mono.UnitsPerEm());
  EXPECT_EQ(fixed->ulCharInc, ULONG(inc));
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(fixed.get());
  STROBJ_bEnum(fixed.get(), &count, &gp);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(gp[2].ptl.x, 2 * inc);

  const struct {
    // In tenths of a degree, counterclockwise: 900 makes the text run up the page.
    LONG escapement;
    FLONG flags;
    int dx, dy;  // the direction of the run on the page
  } cases[] = {{900, SO_VERTICAL | SO_REVERSED, 0, -1},
               {1800, SO_HORIZONTAL | SO_REVERSED, -1, 0},
               {2700, SO_VERTICAL, 0, 1},
               {450, 0, 1, -1}};
  for (const auto& c : cases) {
    FontPtr font = Realize(u"Arial", -100, c.escapement);
    StringPtr s = MakeString(font.get(), {500, 500}, text);
    // The slanted run at 450 gets no direction flag, only default placement.
    EXPECT_EQ(s->flAccel, c.flags | SO_FLAG_DEFAULT_PLACEMENT) << c.escapement;
    STROBJ_vEnumStart(s.get());
    STROBJ_bEnum(s.get(), &count, &gp);
    const LONG mx = gp[2].ptl.x - 500, my = gp[2].ptl.y - 500;
    // Along an axis the other coordinate must not move at all; otherwise only the sign of the
    // movement is checked.
    EXPECT_TRUE((c.dx == 0 ? mx == 0 : mx * c.dx > 0) && (c.dy == 0 ? my == 0 : my * c.dy > 0))
        << c.escapement << ": " << mx << ", " << my;
    XFORML m{};
    ASSERT_NE(FONTOBJ_pxoGetXform(font.get()), nullptr);
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.get()), &m);
    // eM12 is negated because page y runs downward. atan2 yields -180 to 180 degrees, so 2700 is
    // compared as 2700 - 3600 = -900.
    EXPECT_NEAR(std::atan2(-m.eM12, m.eM11) * 1800 / M_PI, c.escapement > 1800 ? c.escapement - 3600 : c.escapement,
                0.5);
  }
}

TEST_F(FontGlyphTest, GlyphSetOfTheAnsiCodePage) {
  platform_testing::ScopedAnsiCodePage cp1252(1252);
  FD_GLYPHSET* set = EngComputeGlyphSet(0, 0, 256);
  ASSERT_NE(set, nullptr);
  ULONG total = 0;
  WCHAR previous = 0;
  HGLYPH euro = 0;
  for (ULONG r = 0; r < set->cRuns; ++r) {
    // awcrun is declared with one element but cRuns of them follow it, hence the index from the
    // first one's address.
    const WCRUN& run = (&set->awcrun[0])[r];
    // previous is one past the end of the run before, so an equal value would mean two touching
    // runs that belong in one. Strictly greater demands sorted, separate and merged runs.
    if (r > 0) EXPECT_GT(run.wcLow, previous);
    for (USHORT i = 0; i < run.cGlyphs; ++i)
      if (run.wcLow + i == 0x20AC) euro = run.phg[i];
    previous = WCHAR(run.wcLow + run.cGlyphs);
    total += run.cGlyphs;
  }
  EXPECT_EQ(total, set->cGlyphsSupported);
  // Windows-1252 leaves 5 of its 256 codes undefined, which makes 251 the least. More is accepted
  // because a conversion may still map those codes.
  EXPECT_GE(total, 251u);
  // The handle is the code in the code page and not the Unicode value: the euro sign U+20AC has
  // code 0x80.
  EXPECT_EQ(euro, 0x80u);
  EXPECT_EQ(set->flAccel, GS_8BIT_HANDLES | GS_16BIT_HANDLES);
  // GlobalFree returns null on success, so this also proves that the set can be released in a
  // single call.
  EXPECT_EQ(GlobalFree(set), nullptr);  // one block of the platform's global memory
  EXPECT_EQ(EngComputeGlyphSet(0, 0, 0), nullptr);
}

// Pixels of value `ink` in a rectangle.
int Ink(const TestBitmap& bitmap, RECTL r, ULONG ink) {
  // Right and bottom are exclusive, so {0, 0, 200, 80} covers a 200 by 80 page exactly.
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) n += bitmap.Pixel(x, y) == ink;
  return n;
}

TEST_F(FontGlyphTest, EngTextOutDrawsGlyphBitsInsideTheClip) {
  FontPtr font = Realize(u"Arial", -40);
  const std::u16string text = u"HIHI";
  StringPtr s = MakeString(font.get(), {10, 50}, text);
  // The ink each glyph holds, the expectation of the drawing where glyphs do not overlap.
  int glyphInk = 0;
  STROBJ_vEnumStart(s.get());
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_bEnum(s.get(), &count, &gp);
  for (ULONG i = 0; i < count; ++i) {
    const GLYPHBITS* gb = gp[i].pgdf->pgb;
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) glyphInk += Bit(gb, x, y);
  }
  const RECTL bk = s->rclBkGround;
  for (ULONG format : {BMF_1BPP, BMF_24BPP}) {
    TestBitmap page(200, 80, format);
    // On one bit a pixel holds the index 1, on 24 bits the colour itself.
    const ULONG white = format == BMF_1BPP ? 1 : 0xFFFFFF;
    page.Fill(white);
    BrushPtr black = SolidBrush(0, page.so());
    BrushPtr opaque = SolidBrush(white, page.so());
    // The empty rectangle ends the list. The first is 90 wide and 2 high, so it adds 180 pixels of
    // the text's black, and it must stay below the background box for the second count to hold.
    RECTL extra[2] = {{10, 60, 100, 62}, {0, 0, 0, 0}};
    ASSERT_TRUE(EngTextOut(page.so(), s.get(), font.get(), nullptr, extra, nullptr, black.get(), opaque.get(), nullptr,
                           R2_COPYPEN));
    EXPECT_EQ(Ink(page, {0, 0, 200, 80}, 0), glyphInk + 90 * 2);
    EXPECT_EQ(Ink(page, bk, 0), glyphInk);  // all glyph ink inside the background box
  }
  TestBitmap clipped(200, 80, BMF_1BPP);
  clipped.Fill(1);
  BrushPtr black = SolidBrush(0, clipped.so());
  const LONG middle = (bk.left + bk.right) / 2;
  ClipPtr clip = MakeClip({{0, 0, middle, 80}});
  // No opaque rectangle and no opaque brush this time, so the only black on the page is glyph ink.
  ASSERT_TRUE(EngTextOut(clipped.so(), s.get(), font.get(), clip.get(), nullptr, nullptr, black.get(), nullptr, nullptr,
                         R2_COPYPEN));
  EXPECT_GT(Ink(clipped, {0, 0, middle, 80}, 0), 0);
  EXPECT_EQ(Ink(clipped, {middle, 0, 200, 80}, 0), 0);
}

TEST_F(FontGlyphTest, MemoryDcDrawsAndMeasuresText) {
  const FontFile file(kLiberationSans);
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf = LogicalFont(u"Arial", -32);
  lf.lfUnderline = 1;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TestBitmap page(300, 60, BMF_24BPP);
  page.Fill(0xFFFFFF);
  HGDIOBJ oldBitmap = SelectObject(dc, page.handle());
  ASSERT_NE(oldBitmap, nullptr);
  const std::u16string text = u"Hello";
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), INT(text.size()), &size));
  double along = 0;
  // The fractional advances are summed first and rounded once, as the extent is expected to be.
  for (char16_t c : text) along += file.Advance(file.Glyph(c)) * 32.0 / file.UnitsPerEm();
  EXPECT_EQ(size.cx, std::lround(along));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  EXPECT_EQ(size.cy, tm.tmHeight);
  ASSERT_TRUE(ExtTextOutW(dc, 5, 5, 0, nullptr, text.data(), UINT(text.size()), nullptr));
  // Ink lies in the cell from (5, 5); the underline runs under the whole run.
  EXPECT_GT(Ink(page, {5, 5, 5 + size.cx, 5 + size.cy}, 0), 50);
  EXPECT_EQ(Ink(page, {5 + size.cx + 2, 0, 300, 60}, 0), 0);
  // The baseline lies tmAscent below the top of the cell at 5. The file gives the underline as a
  // negative height, so subtracting it moves down: -192 units in an em of 2048 at 32 pixels is 3
  // rows below.
  const LONG underline = 5 + tm.tmAscent - std::lround(file.S16("post", 8) * 32.0 / file.UnitsPerEm());
  // The strip from 6 to 4 + cx is cx - 2 columns wide, so this much ink amounts to a full row. The
  // three rows allow the line to sit one pixel off.
  EXPECT_GE(Ink(page, {6, underline - 1, 4 + size.cx, underline + 2}, 0), size.cx - 2);
  // An opaque rectangle in white under the text, clipped to it.
  page.Fill(0);
  const RECT box{0, 0, 40, 60};
  // The context still has its default colours, so the opaque rectangle is white and the text black
  // on a page that is now black.
  ASSERT_TRUE(ExtTextOutW(dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, text.data(), UINT(text.size()), nullptr));
  EXPECT_GT(Ink(page, box, 0xFFFFFF), 40 * 60 / 2);
  EXPECT_EQ(Ink(page, {40, 0, 300, 60}, 0xFFFFFF), 0);
  // Red text on a yellow opaque rectangle (0x00BBGGRR colours; pixels 0x00RRGGBB on 24 bits).
  page.Fill(0);
  // Each setter returns the colour it replaces, which here shows the defaults of black text on
  // white.
  EXPECT_EQ(SetTextColor(dc, 0x0000FF), 0x000000u);
  EXPECT_EQ(SetBkColor(dc, 0x00FFFF), 0xFFFFFFu);
  ASSERT_TRUE(ExtTextOutW(dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, text.data(), UINT(text.size()), nullptr));
  const int red = Ink(page, box, 0xFF0000), yellow = Ink(page, box, 0xFFFF00);
  EXPECT_GT(red, 50);
  EXPECT_GT(yellow, 40 * 60 / 2);
  // The two counts make up the whole box, so no pixel has a blended colour: the text is drawn
  // without smoothing.
  EXPECT_EQ(red + yellow, 40 * 60);
  EXPECT_EQ(GetTextColor(dc), 0x0000FFu);
  EXPECT_EQ(GetBkColor(dc), 0x00FFFFu);
  EXPECT_EQ(GetTextColor(nullptr), CLR_INVALID);
  // The old objects go back first, because a font still selected cannot be deleted, and page must
  // leave the context before it is destroyed.
  SelectObject(dc, oldBitmap);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace
