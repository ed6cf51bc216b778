// The watermark's font context: made on the calling thread, or by the worker when the calling
// thread is refused one; either way the engine's "Arial" (Liberation Sans) is readable through it.
#include "pclcommon/watermark_font_dc.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

LOGFONTW Arial() {
  LOGFONTW lf{};
  lf.lfHeight = 100;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  std::copy_n(u"Arial", 5, lf.lfFaceName);
  return lf;
}

std::thread::id makerThread;
HDC RefusingMaker(HDC) {
  makerThread = std::this_thread::get_id();
  return nullptr;
}

class WatermarkFontDcTest : public testing::Test {
 protected:
  void TearDown() override { pcl::SetCallingThreadDcMaker(nullptr); }
};

TEST_F(WatermarkFontDcTest, TheWorkerMakesTheContextWhenTheCallingThreadCannot) {
  std::vector<BYTE> own;
  {
    const pcl::WatermarkFontDc dc(Arial());
    ASSERT_TRUE(dc.Ready());
    EXPECT_FALSE(dc.MadeByWorker());
    own = pcl::WatermarkFontImage(dc.Dc());
  }
  ASSERT_FALSE(own.empty());

  pcl::SetCallingThreadDcMaker(RefusingMaker);
  const pcl::WatermarkFontDc dc(Arial());
  EXPECT_EQ(makerThread, std::this_thread::get_id());
  ASSERT_TRUE(dc.Ready());
  EXPECT_TRUE(dc.MadeByWorker());
  // The font the worker selected is the same font, read on this thread.
  EXPECT_EQ(pcl::WatermarkFontImage(dc.Dc()), own);
}

TEST_F(WatermarkFontDcTest, TheContextAndFontAreGoneAfterwards) {
  HDC handle = nullptr;
  {
    pcl::SetCallingThreadDcMaker(RefusingMaker);
    const pcl::WatermarkFontDc dc(Arial());
    ASSERT_TRUE(dc.Ready());
    handle = dc.Dc();
  }
  EXPECT_FALSE(DeleteDC(handle));
}

}  // namespace
