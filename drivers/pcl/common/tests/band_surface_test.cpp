// The band surface on the graphics engine, and the band stepping of pages of common heights.
#include "pclcommon/band_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "platformgdi/engine.h"

using namespace pcl;

namespace {

// The band tops the engine is given for a page, up to the answer that ends it.
std::vector<LONG> BandTops(BandSurface& state) {
  std::vector<LONG> tops;
  // The odd starting point shows that StartBanding writes both coordinates itself: x must come
  // back as 0, and y becomes the first top recorded.
  POINTL origin{7, 7};
  StartBanding(state, &origin);
  tops.push_back(origin.y);
  EXPECT_EQ(origin.x, 0);
  // NextBand answers false while it has moved to another band and true once the page is used up.
  // On that last call it sets both coordinates to -1, so a top is only recorded inside the loop.
  while (!NextBand(state, &origin)) {
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(state.bandOrigin.y, origin.y);
    EXPECT_EQ(state.bandRect.bottom - state.bandRect.top, kBandHeight);
    tops.push_back(origin.y);
    // Stops a stepping that never finishes. The -1 checks below then fail instead of the test
    // hanging.
    if (tops.size() > 100) break;
  }
  EXPECT_EQ(origin.x, -1);
  EXPECT_EQ(origin.y, -1);
  return tops;
}

TEST(BandSurface, PagesTakeOneBandPerStarted1100Lines) {
  // The last top is (bands - 1) × 1100. A height of 6730 needs a seventh band from 6600 for its
  // last 130 lines, while 1100 fits one band exactly and 1101 starts a second at 1100.
  const struct {
    LONG height;
    std::size_t bands;
    LONG lastTop;
  } cases[] = {{6730, 7, 6600}, {6300, 6, 5500}, {3300, 3, 2200}, {1100, 1, 0}, {1101, 2, 1100}};
  for (const auto& c : cases) {
    // No device, surface or banding flag is set, so the stepping has to work from the page size
    // alone.
    BandSurface state{};
    state.pageWidth = 4960;
    state.pageHeight = c.height;
    const std::vector<LONG> tops = BandTops(state);
    EXPECT_EQ(tops.size(), c.bands) << c.height;
    EXPECT_EQ(tops.back(), c.lastTop) << c.height;
    // The finished page leaves the first band current, and the next page starts there.
    EXPECT_EQ(state.bandRect.top, 0) << c.height;
    EXPECT_EQ(state.bandRect.right, 4960) << c.height;
    // Runs the same state again without resetting it, as for a second page of the job.
    EXPECT_EQ(BandTops(state).size(), c.bands) << c.height;
  }
}

// The drawing code shifts by the current band's top, which an unbanded page never has.
TEST(BandSurface, TheBandTopIsTheCurrentBandsOnBandedPagesOnly) {
  // The page of 3300 lines has three bands, so the first NextBand must succeed in both rounds.
  // Without the flag the bands still step, but BandTop has to stay 0 or the drawing would be
  // shifted.
  for (const BOOL banding : {TRUE, FALSE}) {
    BandSurface state{};
    state.pageWidth = 4960;
    state.pageHeight = 3300;
    state.banding = banding;
    POINTL origin{};
    StartBanding(state, &origin);
    EXPECT_EQ(BandTop(state), 0);
    ASSERT_FALSE(NextBand(state, &origin));
    EXPECT_EQ(BandTop(state), banding ? 1100 : 0);
  }
}

class BandSurfaceOnEngine : public ::testing::Test {
 protected:
  void SetUp() override { device_ = platform::gdi::CreateDevice(reinterpret_cast<DHPDEV>(&context_), DRVENABLEDATA{}); }
  void TearDown() override { platform::gdi::DeleteDevice(device_); }

  // Only its address matters: it stands as the device's and the surface's own handle, which the
  // engine must hand back unchanged in dhsurf.
  int context_ = 0;
  HDEV device_ = nullptr;
};

TEST_F(BandSurfaceOnEngine, SurfaceIsOneBandOrThePageTall) {
  for (const BOOL banding : {FALSE, TRUE}) {
    BandSurface state{};
    state.surfaceFormat = BMF_24BPP;
    state.pageWidth = 4760;
    state.pageHeight = 6814;
    state.engineDevice = device_;
    state.banding = banding;
    HSURF surface = EnableBandSurface(state, reinterpret_cast<DHSURF>(&context_), kKodoxlHooks);
    ASSERT_NE(surface, nullptr) << banding;
    EXPECT_EQ(state.surface, surface);
    SURFOBJ* object = EngLockSurface(surface);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->dhsurf, reinterpret_cast<DHSURF>(&context_));
    EXPECT_EQ(object->sizlBitmap.cx, 4760);
    EXPECT_EQ(object->sizlBitmap.cy, banding ? 1100 : 6814);
    EXPECT_EQ(object->iBitmapFormat, BMF_24BPP);
    EXPECT_EQ(object->hdev, device_);
    // The lock is given back before the surface is disabled, since the surface must not be deleted
    // while it is held.
    EngUnlockSurface(object);
    DisableBandSurface(state);
    EXPECT_EQ(state.surface, nullptr);
    // A second call finds the surface already null and has to do nothing.
    DisableBandSurface(state);
  }
}

TEST_F(BandSurfaceOnEngine, FailedAssociationLeavesNoSurface) {
  BandSurface state{};
  state.surfaceFormat = BMF_24BPP;
  state.pageWidth = 100;
  state.pageHeight = 100;
  state.engineDevice = nullptr;  // no such device
  EXPECT_EQ(EnableBandSurface(state, reinterpret_cast<DHSURF>(&context_), kKodo5eHooks), nullptr);
  EXPECT_EQ(state.surface, nullptr);
  state.engineDevice = device_;
  // The device is valid again, so only the zero width can cause this refusal.
  state.pageWidth = 0;
  EXPECT_EQ(EnableBandSurface(state, reinterpret_cast<DHSURF>(&context_), kKodo5eHooks), nullptr);
}

}  // namespace
