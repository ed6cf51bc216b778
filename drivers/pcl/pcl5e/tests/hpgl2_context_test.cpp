// The HP-GL/2 context switches, the page's picture frame and scaling, the N-up page frame and the
// solid rectangles, read back by the independent reader.
#include "kodo5e/hpgl2_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "pclread/pcl5_reader.h"

namespace {

using Lines = std::vector<std::string>;
using kodo5e_testing::Buffered;

// Gives each test an empty channel and freshly reset remembered commands, and reads back all that
// the channel has buffered. The context switches, page setup and N-up border share the remembered
// commands, whose inHpgl2 flag decides whether a switch has to be sent. Solid rectangles are plain
// PCL and need only the channel.
struct Context : ::testing::Test {
  pcl::PclChannel channel{};
  pcl::RememberedCommands memory{};
  void SetUp() override { pcl::ResetRememberedCommands(memory); }
  Lines Listed() const {
    const std::string sent = Buffered(channel);
    return pclread::ReadPcl5(std::vector<std::uint8_t>(sent.begin(), sent.end())).lines;
  }
};

// The first leave finds the printer already in PCL and the second enter finds it already in
// HP-GL/2, so four calls send just two switches.
TEST_F(Context, EnteringAndLeavingHappenOnce) {
  ASSERT_TRUE(kodo5e::LeaveHpgl2(channel, memory));
  ASSERT_TRUE(kodo5e::EnterHpgl2(channel, memory));
  ASSERT_TRUE(kodo5e::EnterHpgl2(channel, memory));
  ASSERT_TRUE(kodo5e::LeaveHpgl2(channel, memory));
  EXPECT_EQ(Buffered(channel), "\x1B%1B\x1B%1A");
}

TEST_F(Context, ThePageFrameScalesOneUnitToAPixel) {
  // Letter's printable 4800 x 6300 dots at 600 dpi: 5760 x 7560 decipoints; 1016 / 600 plotter
  // units a pixel.
  ASSERT_TRUE(kodo5e::SetupHpgl2Page(channel, memory, 4800, 6300, 1.0f, 600));
  EXPECT_EQ(Listed(), (Lines{"ESC *p0X", "ESC *p0Y", "ESC *c5760X", "ESC *c7560Y", "ESC *c0T", "ESC %1B", "IN", "PP 1",
                             "TR 0", "SC 0,1.6933,0,-1.6933,2", "IR 0,100,0,100", "PU 0,0", "ESC %1A"}));
  EXPECT_EQ(memory.inHpgl2, 0);
  // Emptying the channel lets Listed show the second setup alone; the remembered commands carry
  // over.
  channel = {};
  // 2400 dots at 300 dpi are 5760 decipoints, and scale 0.5 halves them to 2880. The plotter
  // factor is 1016 / 300 x 0.5, again 1.6933.
  ASSERT_TRUE(kodo5e::SetupHpgl2Page(channel, memory, 2400, 3150, 0.5f, 300));
  EXPECT_EQ(Listed()[2], "ESC *c2880X");
  EXPECT_EQ(Listed()[9], "SC 0,1.6933,0,-1.6933,2");
}

TEST_F(Context, TheNupBorderFramesThePageAndRestoresTheState) {
  // These stand for what the page had in force before the border. The border changes window, width
  // and screening, so it must send the old window and screening again, or later drawing would be
  // clipped and shaded by the border's settings.
  std::strcpy(memory.lastInputWindow, "IW0,0,10,10;");
  std::strcpy(memory.lastPen, "SP0;");
  std::strcpy(memory.lastScreenedVector, "SV1,0;");
  memory.sourceTransparency = 0;
  ASSERT_TRUE(kodo5e::DrawNupPageBorder(channel, memory, RECTL{0, 0, 2400, 3150}, 600));
  // The frame is set in by 4 pixels on all sides: it starts at 4,4 and measures 2400 - 8 by 3150 -
  // 8. Transparency is switched in PCL, so the border leaves HP-GL/2 for it and enters again.
  EXPECT_EQ(Listed(), (Lines{"ESC *l252O", "ESC %1B", "IW 0,0,2400,3150", "WU 0", "PW 0.0846", "LA", "LT", "SV 1,100",
                             "TR 0", "ESC %1A", "ESC *v1N", "ESC %1B", "PU 4,4", "ER 2392,3142", "IW 0,0,10,10", "PW 0",
                             "SV 1,0", "ESC %1A", "ESC *v0N"}));
  EXPECT_STREQ(memory.lastInputWindow, "IW0,0,10,10;");
  EXPECT_STREQ(memory.lastPenWidth, "PW0;");
  EXPECT_STREQ(memory.lastLineType, "");
  EXPECT_EQ(memory.inHpgl2, 0);
}

TEST_F(Context, SolidRectanglesAreBlackOrWhite) {
  ASSERT_TRUE(kodo5e::FillSolidRectangle(channel, 0, RECTL{10, 20, 110, 70}));
  ASSERT_TRUE(kodo5e::FillSolidRectangle(channel, 0xFFFFFF, RECTL{0, 0, 5, 5}));
  // A colour other than black or white is refused before anything is sent, so the listing below
  // holds only the first two rectangles.
  EXPECT_FALSE(kodo5e::FillSolidRectangle(channel, 0x808080, RECTL{0, 0, 5, 5}));
  EXPECT_EQ(Listed(), (Lines{"ESC *p10X", "ESC *p20Y", "ESC *c50B", "ESC *c100A", "ESC *c0P", "ESC *p0X", "ESC *p0Y",
                             "ESC *c5B", "ESC *c5A", "ESC *c1P"}));
}

TEST_F(Context, FailedWritesAreReported) {
  channel.bookletPrint = TRUE;  // the layout route without its spool loses every write
  EXPECT_FALSE(kodo5e::EnterHpgl2(channel, memory));
  // The flag must stay 0 after a lost switch. Otherwise the next call would take the printer to be
  // in HP-GL/2 and skip the switch.
  EXPECT_EQ(memory.inHpgl2, 0);
  EXPECT_FALSE(kodo5e::SetupHpgl2Page(channel, memory, 4800, 6300, 1.0f, 600));
  EXPECT_FALSE(kodo5e::DrawNupPageBorder(channel, memory, RECTL{0, 0, 100, 100}, 600));
  EXPECT_FALSE(kodo5e::FillSolidRectangle(channel, 0, RECTL{0, 0, 5, 5}));
}

}  // namespace
