// Booklet jobs: the pages wait for the end of the job, then go out two by two per side.
#include <gtest/gtest.h>

#include <algorithm>

#include "job_helpers.h"
#include "platform/error.h"

namespace pjltest {
namespace {

std::vector<TestPage> BookletPages(int count, SHORT orient, SHORT rotate = 0, int width = 64) {
  std::vector<TestPage> pages;
  for (int i = 1; i <= count; ++i) {
    TestPage page = MakePage(width, 48, static_cast<unsigned>(i));
    page.header.MultPagePrint = MULTPAGE_BOOKLET;
    page.header.Orient = orient;
    page.info.BmpRotate = rotate;
    pages.push_back(page);
  }
  return pages;
}

// A side as the device should see it: both halves combined (black wins), turned halfway when
// asked.
TestPage Side(const std::vector<TestPage>& pages, int first, int second, bool turn) {
  TestPage side = pages[static_cast<std::size_t>(first - 1)];
  if (second != 0)
    for (std::size_t i = 0; i < side.rows.size(); ++i)
      side.rows[i] &= pages[static_cast<std::size_t>(second - 1)].rows[i];
  if (turn) {
    TestPage turned = side;
    for (int y = 0; y < side.Height(); ++y)
      for (int x = 0; x < side.Width(); ++x) turned.rows[y * side.Stride() + x / 8] = 0xFF;
    for (int y = 0; y < side.Height(); ++y)
      for (int x = 0; x < side.Width(); ++x)
        if (!side.White(x, y)) turned.SetBlack(side.Width() - 1 - x, side.Height() - 1 - y);
    side = turned;
  }
  return side;
}

struct BookletCase {
  int pages;
  std::vector<std::pair<int, int>> sides;  // (first, second or 0)
};

void PrintTo(const BookletCase& value, std::ostream* out) { *out << value.pages << " pages"; }

class BookletSides : public ::testing::TestWithParam<BookletCase> {};

TEST_P(BookletSides, CombineAndTurnAsFolded) {
  const std::vector<TestPage> pages = BookletPages(GetParam().pages, 0);
  const std::string job = RunJob(u"Booklet", pages);
  const devicesim::ReceivedHostJob received = Decode(job);
  ASSERT_EQ(received.pages.size(), GetParam().sides.size());
  for (std::size_t s = 0; s < GetParam().sides.size(); ++s) {
    const auto [first, second] = GetParam().sides[s];
    const bool even = (s + 1) % 2 == 0;
    EXPECT_TRUE(SamePixels(Side(pages, first, second, even), received.pages[s])) << "side " << s + 1;
  }
  EXPECT_EQ(job.find("@PJL ENTER"), job.rfind("@PJL ENTER"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BookletSides,
                         ::testing::Values(BookletCase{1, {{1, 0}}}, BookletCase{2, {{1, 0}, {2, 0}}},
                                           BookletCase{3, {{1, 0}, {2, 3}}},
                                           BookletCase{5, {{1, 0}, {2, 0}, {3, 0}, {4, 5}}},
                                           BookletCase{8, {{1, 8}, {2, 7}, {3, 6}, {4, 5}}}),
                         [](const ::testing::TestParamInfo<BookletCase>& info) {
                           return std::to_string(info.param.pages) + "Pages";
                         });

// Rows are padded to 16 bits: the turned side keeps its padding on the right, so no pixel moves,
// also when the side is then turned by a quarter.
TEST(Booklet, SidesOfAnyWidthAreTurnedPixelForPixel) {
  for (const SHORT rotate : {0, 3}) {
    for (const int width : {61, 72, 4961}) {  // not a multiple of 8; of 8 but not 16; wide
      const std::vector<TestPage> pages = BookletPages(2, 0, rotate, width);
      const devicesim::ReceivedHostJob received = Decode(RunJob(u"Booklet", pages));
      ASSERT_EQ(received.pages.size(), 2u) << width;
      for (int s = 0; s < 2; ++s) {
        const TestPage side = Side(pages, s + 1, 0, s == 1);
        EXPECT_TRUE(SamePixels(rotate != 0 ? Turned(side, true) : side, received.pages[static_cast<std::size_t>(s)]))
            << "width " << width << ", rotate " << rotate << ", side " << s + 1;
      }
    }
  }
}

TEST(Booklet, LandscapeSidesAreNotTurnedHalfway) {
  const std::vector<TestPage> pages = BookletPages(2, 1);
  const devicesim::ReceivedHostJob received = Decode(RunJob(u"Booklet", pages));
  ASSERT_EQ(received.pages.size(), 2u);
  EXPECT_TRUE(SamePixels(pages[1], received.pages[1]));
}

TEST(Booklet, TurnedPagesAreTurnedWhenSent) {
  const std::vector<TestPage> pages = BookletPages(1, 1, 3);
  const devicesim::ReceivedHostJob received = Decode(RunJob(u"Booklet", pages));
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(SamePixels(Turned(pages[0], true), received.pages[0]));
}

TEST(Booklet, NothingLeavesBeforeTheEnd) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"Booklet", &SpoolCapture::Write, capture.Device()));
  for (const TestPage& page : BookletPages(3, 0)) {
    std::vector<BYTE> buffer = page.Buffer();
    ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  }
  EXPECT_EQ(capture.calls, 0);
  ASSERT_TRUE(TerminateImage(nullptr));
  EXPECT_EQ(Decode(capture.bytes).pages.size(), 2u);
}

// Booklet pages and other pages in one job: a change of mode ends the booklet collected so far,
// which goes out before the page that ended it; every booklet counts its pages from 1.
TEST(Booklet, AChangeOfModeSendsTheBookletSoFar) {
  const std::vector<TestPage> booklet = BookletPages(3, 0);
  const TestPage plain = MakePage(64, 48, 11);
  const std::vector<TestPage> second = BookletPages(2, 0);
  const std::vector<TestPage> job = {booklet[0], booklet[1], booklet[2], plain, second[0], second[1]};
  const devicesim::ReceivedHostJob received = Decode(RunJob(u"Mixed", job));
  const std::vector<TestPage> expected = {Side(booklet, 1, 0, false), Side(booklet, 2, 3, true), plain,
                                          Side(second, 1, 0, false), Side(second, 2, 0, true)};
  ASSERT_EQ(received.pages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(SamePixels(expected[i], received.pages[i])) << "page " << i + 1;
}

// Side 2 (pages 2 and 3) cannot be put together: its loss fails the call that ends the booklet,
// TerminateImage or the next page that is not a booklet page; the job still ends.
TEST(Booklet, SidesOfDifferentSizesFailAndTheJobStillEnds) {
  std::vector<TestPage> pages = BookletPages(3, 0);
  pages[2] = MakePage(64, 32, 9);
  pages[2].header.MultPagePrint = MULTPAGE_BOOKLET;
  for (const bool endedByAPage : {false, true}) {
    SpoolCapture capture;
    ASSERT_TRUE(InitializeImage(u"Booklet", &SpoolCapture::Write, capture.Device()));
    for (const TestPage& page : pages) {
      std::vector<BYTE> buffer = page.Buffer();
      ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
    }
    if (endedByAPage) {
      std::vector<BYTE> buffer = MakePage(64, 48, 5).Buffer();
      SetLastError(0);
      EXPECT_FALSE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
      EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
      EXPECT_TRUE(TerminateImage(nullptr));
    } else {
      EXPECT_FALSE(TerminateImage(nullptr));
    }
    const devicesim::ReceivedHostJob received = Decode(capture.bytes);
    EXPECT_EQ(received.pages.size(), 1u) << endedByAPage;
    EXPECT_TRUE(received.job.endOfJob);
  }
}

}  // namespace
}  // namespace pjltest
