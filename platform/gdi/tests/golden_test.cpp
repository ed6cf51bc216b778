// Drawing against small golden images (PBM/PPM written from the drawing rules and decoded by the
// kit's own reader): fills, hatches, strokes, stretches.
#include <gtest/gtest.h>

#include <string>

#include "platformgdi/engine.h"
#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

constexpr ULONG kBlack = 0, kWhite = 1;  // one-bit indexes of the default palette

// Compares a 1 bpp (index 1 white) or 24 bpp bitmap with a golden image.
void ExpectGolden(const TestBitmap& bitmap, const std::string& name) {
  const PnmImage golden = ReadPnm(std::string(PLATFORMGDI_GOLDEN) + "/" + name);
  const SURFOBJ* so = bitmap.so();
  // A size mismatch returns here, before the loops could ask the golden image and the bitmap for
  // pixels that only one of them has.
  ASSERT_EQ(golden.width, so->sizlBitmap.cx) << name;
  ASSERT_EQ(golden.height, so->sizlBitmap.cy) << name;
  // The differences are collected as a picture of the whole bitmap, so one failure shows the shape
  // of the error and not just its first pixel.
  std::string diff;
  for (LONG y = 0; y < golden.height; ++y) {
    for (LONG x = 0; x < golden.width; ++x) {
      const ULONG v = bitmap.Pixel(x, y);
      // Golden pixels are RGB values, so a one-bit index is widened to black or white first, while
      // a 24 bpp pixel is compared as it is.
      const ULONG rgb = so->iBitmapFormat == BMF_1BPP ? (v ? 0xFFFFFF : 0) : v;
      diff += rgb == golden.At(x, y) ? '.' : 'X';
    }
    diff += '\n';
  }
  EXPECT_EQ(diff.find('X'), std::string::npos) << name << " differs where X:\n" << diff;
}

// Two squares, 1 to 7 and 4 to 10, overlap from 4 to 7. Both run in the same direction, so the
// overlap has winding number 2: winding mode fills it, alternate mode leaves it white.
TEST(GoldenTest, WindingAndAlternateFillsClipped) {
  const struct {
    FLONG mode;
    bool clipped;
    const char* golden;
  } cases[] = {{FP_WINDINGMODE, false, "fill_winding.pbm"},
               {FP_ALTERNATEMODE, false, "fill_alternate.pbm"},
               {FP_WINDINGMODE, true, "fill_winding_clipped.pbm"}};
  for (const auto& c : cases) {
    TestBitmap page(12, 12, BMF_1BPP);
    page.Fill(kWhite);
    PathBuilder path;
    path.MoveTo(1, 1).LineTo(7, 1).LineTo(7, 7).LineTo(1, 7).Close();
    path.MoveTo(4, 4).LineTo(10, 4).LineTo(10, 10).LineTo(4, 10).Close();
    BrushPtr black = SolidBrush(kBlack);
    // The clip leaves out columns 5 to 7, a gap that cuts through both squares and their overlap.
    ClipPtr clip = MakeClip({{0, 0, 5, 12}, {8, 0, 12, 12}});
    ASSERT_TRUE(
        EngFillPath(page.so(), path.get(), c.clipped ? clip.get() : nullptr, black.get(), nullptr, R2_COPYPEN, c.mode));
    ExpectGolden(page, c.golden);
  }
}

// The page needs no white fill first: the pattern copy 0xF0F0 writes hatch lines and background
// alike. An origin of (2, 1) differs in x and y, so ignored or exchanged offsets would move the
// cross lines.
TEST(GoldenTest, HatchAtTheBrushOrigin) {
  TestBitmap page(16, 8, BMF_1BPP);
  BrushPtr hatch = HatchBrush(HS_CROSS, kBlack, kWhite);
  RECTL all{0, 0, 16, 8};
  POINTL origin{2, 1};
  ASSERT_TRUE(
      EngBitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch.get(), &origin, 0xF0F0));
  ExpectGolden(page, "hatch_cross.pbm");
}

TEST(GoldenTest, CosmeticLinesStyledAndLastPixelOff) {
  BrushPtr black = SolidBrush(kBlack);
  FLOAT_LONG style[2];
  // FLOAT_LONG is a union: cosmetic styles count pixels in l, while the geometric dashes further
  // down use lengths in e. Here two pixels are on and one is off.
  style[0].l = 2;
  style[1].l = 1;
  LINEATTRS styled{};
  styled.cstyle = 2;
  styled.pstyle = style;
  styled.fl = LA_STYLED;
  TestBitmap line(12, 3, BMF_1BPP);
  line.Fill(kWhite);
  PathBuilder horizontal;
  // The end point is not part of a cosmetic line, so it covers x 0 to 9 and leaves pixel 10 white.
  horizontal.MoveTo(0, 1).LineTo(10, 1);
  ASSERT_TRUE(EngStrokePath(line.so(), horizontal.get(), nullptr, nullptr, black.get(), nullptr, &styled, R2_COPYPEN));
  ExpectGolden(line, "cosmetic_styled.pbm");

  TestBitmap diagonal(5, 5, BMF_1BPP);
  diagonal.Fill(kWhite);
  PathBuilder down;
  down.MoveTo(0, 0).LineTo(4, 4);
  LINEATTRS solid{};
  ASSERT_TRUE(EngStrokePath(diagonal.so(), down.get(), nullptr, nullptr, black.get(), nullptr, &solid, R2_COPYPEN));
  ExpectGolden(diagonal, "cosmetic_diagonal.pbm");
}

// From x = 2, dashes of 3 and gaps of 2 cover 2 to 5 and 7 to 10, and the line ends at 11 inside a
// gap. Butt caps add nothing to these lengths, and a width of 2 around y = 4 reaches from 3 to 5.
TEST(GoldenTest, GeometricDashedLine) {
  TestBitmap page(12, 8, BMF_1BPP);
  page.Fill(kWhite);
  BrushPtr black = SolidBrush(kBlack);
  FLOAT_LONG dashes[2];
  dashes[0].e = 3;
  dashes[1].e = 2;
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC | LA_STYLED;
  wide.iEndCap = ENDCAP_BUTT;
  wide.iJoin = JOIN_MITER;
  wide.elWidth.e = 2;
  wide.eMiterLimit = 10;
  wide.cstyle = 2;
  wide.pstyle = dashes;
  // A geometric width is in world units, so this stroke passes a transform where the cosmetic ones
  // pass null. The test owns it and deletes it after the call.
  XFORMOBJ* identity = platform::gdi::CreateXform({1, 0, 0, 1, 0, 0});
  PathBuilder path;
  path.MoveTo(2, 4).LineTo(11, 4);
  ASSERT_TRUE(EngStrokePath(page.so(), path.get(), nullptr, identity, black.get(), nullptr, &wide, R2_COPYPEN));
  platform::gdi::DeleteXform(identity);
  ExpectGolden(page, "geometric_dashed.pbm");
}

TEST(GoldenTest, StretchInEachMode) {
  // COLORONCOLOR: nearest sample, plain and mirrored.
  TestBitmap colours(2, 2, BMF_24BPP);
  // Four different colours make an exchanged row, column or colour channel visible in the result.
  colours.SetPixel(0, 0, 0xFF0000);
  colours.SetPixel(1, 0, 0x00FF00);
  colours.SetPixel(0, 1, 0x0000FF);
  colours.SetPixel(1, 1, 0xFFFFFF);
  for (bool mirrored : {false, true}) {
    TestBitmap big(4, 4, BMF_24BPP);
    // Mirroring is asked for by exchanging the left and right edges of the target, 4 to 0; the
    // source rectangle stays the same.
    RECTL to = mirrored ? RECTL{4, 0, 0, 4} : RECTL{0, 0, 4, 4}, from{0, 0, 2, 2};
    ASSERT_TRUE(EngStretchBlt(big.so(), colours.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                              COLORONCOLOR));
    ExpectGolden(big, mirrored ? "stretch_coloroncolor_mirrored.ppm" : "stretch_coloroncolor.ppm");
  }
  // HALFTONE of mid grey to one bit.
  TestBitmap grey(4, 4, BMF_24BPP);
  grey.Fill(0x808080);
  TestBitmap dithered(8, 8, BMF_1BPP);
  RECTL to{0, 0, 8, 8}, from{0, 0, 4, 4};
  ASSERT_TRUE(EngStretchBlt(dithered.so(), grey.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                            HALFTONE));
  ExpectGolden(dithered, "stretch_halftone.pbm");
  // BLACKONWHITE and WHITEONBLACK when shrinking.
  TestBitmap lines(4, 2, BMF_1BPP);
  lines.Fill(kWhite);
  lines.SetPixel(1, 1, kBlack);
  // Each target pixel merges a 2 x 2 block. The left block holds the one black pixel: BLACKONWHITE
  // combines with AND and keeps it black, WHITEONBLACK combines with OR and turns it white. The
  // right block is white in both modes.
  for (ULONG mode : {BLACKONWHITE, WHITEONBLACK}) {
    TestBitmap small(2, 1, BMF_1BPP);
    RECTL shrinkTo{0, 0, 2, 1}, shrinkFrom{0, 0, 4, 2};
    ASSERT_TRUE(EngStretchBlt(small.so(), lines.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &shrinkTo,
                              &shrinkFrom, nullptr, mode));
    ExpectGolden(small, mode == BLACKONWHITE ? "stretch_blackonwhite.pbm" : "stretch_whiteonblack.pbm");
  }
}

}  // namespace
