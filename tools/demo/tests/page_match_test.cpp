// A printed page against its reference: the printed copies are the reference drawn again at a
// known offset and halftoned as a printer does, so the expectations come from how they were made.
#include <gtest/gtest.h>

#include <QPainter>

#include "demo/page_match.h"

namespace {

constexpr int kWidth = 1000, kHeight = 1200, kMargin = 210;

// Shapes of solid black, a dark and a light grey, placed by `seed` at least kMargin inside the
// page; shifted left by dx and up by dy, so the result's (x, y) shows the unshifted page's
// (x + dx, y + dy).
QImage Page(unsigned seed, int dx = 0, int dy = 0) {
  QImage page(kWidth, kHeight, QImage::Format_Grayscale8);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.translate(-dx, -dy);
  painter.setPen(Qt::NoPen);
  unsigned state = seed;
  auto next = [&state](int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<unsigned>(range));
  };
  for (int i = 0; i < 14; ++i) {
    const QRect box(kMargin + next(kWidth - 2 * kMargin - 100), kMargin + next(kHeight - 2 * kMargin - 100),
                    20 + next(80), 8 + next(80));
    painter.setBrush(QColor::fromRgb(i % 3 == 0   ? 0x50
                                     : i % 3 == 1 ? 0
                                                  : 0xe0,
                                     i % 3 == 0   ? 0x50
                                     : i % 3 == 1 ? 0
                                                  : 0xe0,
                                     i % 3 == 0   ? 0x50
                                     : i % 3 == 1 ? 0
                                                  : 0xe0));
    if (i % 2)
      painter.drawEllipse(box);
    else
      painter.drawRect(box);
  }
  return page;
}

// One bit a pixel by a 4 x 4 ordered dither, as the driver's screen makes greys.
QImage Halftone(const QImage& page) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  QImage mono(page.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const int level = page.constScanLine(y)[x];
      mono.scanLine(y)[x] = level * 16 > (kBayer[y % 4][x % 4] * 2 + 1) * 255 / 2 ? 255 : 0;
    }
  return mono;
}

TEST(PageMatch, FindsTheOffsetOfAHalftonedPrintAndItsBlackAgrees) {
  const struct {
    const char* name;
    int dx, dy;
  } cases[] = {{"in place", 0, 0}, {"left margin", 48, 0}, {"both margins", 36, -20}, {"far", -200, 152}};
  const QImage reference = Page(7);
  for (const auto& c : cases) {
    const demo::PageMatch match = demo::MatchPages(Halftone(Page(7, c.dx, c.dy)), reference, 4, 400);
    EXPECT_EQ(match.dx, c.dx) << c.name;
    EXPECT_EQ(match.dy, c.dy) << c.name;
    EXPECT_GE(match.agreement, 0.95) << c.name;
  }
}

TEST(PageMatch, AnotherPageOrAnEmptyOneDisagrees) {
  const QImage reference = Page(7);
  EXPECT_LT(demo::MatchPages(Halftone(Page(8, 36, -20)), reference, 4, 400).agreement, 0.6) << "another page";
  QImage blank(kWidth, kHeight, QImage::Format_Grayscale8);
  blank.fill(Qt::white);
  EXPECT_EQ(demo::MatchPages(blank, reference, 4, 400).agreement, 0.0) << "nothing printed";
  EXPECT_EQ(demo::MatchPages(blank, blank, 4, 400).agreement, 1.0) << "two empty pages";
}

TEST(PageMatch, ThePrintedPageMayBeLargerOrSmallerThanTheReference) {
  const QImage reference = Page(3);
  QImage larger(kWidth + 64, kHeight + 40, QImage::Format_Grayscale8);
  larger.fill(Qt::white);
  QPainter(&larger).drawImage(0, 0, Halftone(Page(3, 20, 12)));
  const demo::PageMatch match = demo::MatchPages(larger, reference.copy(0, 0, kWidth - 100, kHeight - 8), 4, 100);
  EXPECT_EQ(match.dx, 20);
  EXPECT_EQ(match.dy, 12);
  EXPECT_GE(match.agreement, 0.95);
}

// A page shrunk to fit the printable area: the reference is scaled to it before the offset is
// searched, and the offset is on the scaled reference.
TEST(PageMatch, APrintShrunkToFitAgreesWithTheScaledReference) {
  const QImage reference = Page(5);
  QImage shrunk(kWidth, kHeight, QImage::Format_Grayscale8);
  shrunk.fill(Qt::white);
  QPainter(&shrunk).drawImage(
      30, 24,
      Halftone(reference.scaled(kWidth * 19 / 20, kHeight * 19 / 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  const demo::PageMatch match = demo::MatchPages(shrunk, reference, 4, 400);
  EXPECT_NEAR(match.scale, 0.95, 0.01);
  EXPECT_NEAR(match.dx, -30, 4);
  EXPECT_NEAR(match.dy, -24, 4);
  EXPECT_GE(match.agreement, 0.95);
  EXPECT_EQ(demo::MatchPages(Halftone(reference), reference, 4, 400).scale, 1) << "the same size";
}

// A cell is black when at least half its area is dark, whatever the page's pixel format.
TEST(PageMatch, CellsAreBlackFromHalfDark) {
  QImage page(8, 4, QImage::Format_Mono);
  page.fill(1);  // index 1 of the default mono table is white
  page.setColor(0, qRgb(0, 0, 0));
  page.setColor(1, qRgb(255, 255, 255));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) page.setPixel(x, y, 0);  // half of the first cell
  page.setPixel(4, 0, 0);                                // a sixteenth of the second
  const demo::CellPage cells = demo::ToCells(page, 4);
  ASSERT_EQ(cells.width, 2);
  ASSERT_EQ(cells.height, 1);
  EXPECT_TRUE(cells.At(0, 0));
  EXPECT_FALSE(cells.At(1, 0));
}

}  // namespace
