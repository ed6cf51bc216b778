// The USB source through TWAIN_32: MSG_ENABLEDS opens the Still Image device that the settings
// file names (the scan box page lists the box through it), and a device that cannot be opened
// makes the source ask to be closed.
#include <memory>

#include "devicesim/simulator.h"
#include "devicesim_testing/usb_channel.h"
#include "source_fixture.h"

namespace twain_testing {
namespace {

class UsbSource : public SourceTest {
 protected:
  void SetUp() override { simulator_ = StartSampleDevice(); }
  void TearDown() override {
    SourceTest::TearDown();
    simulator_->Stop();
  }
  TW_UINT16 Enable() {
    TW_USERINTERFACE ui{1, 0, nullptr};
    return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  std::size_t Opened() { return devicesim::testing::UsbEntries(simulator_->Log(), "OPEN").size(); }

  std::unique_ptr<devicesim::Simulator> simulator_;
};

TEST_F(UsbSource, EnablingOpensTheDeviceForAsLongAsTheDialogLives) {
  Open("tavdslo", "[TWAIN]\nDriverName=Test Scanner\nInfDeviceDesc=Tervane Simulated\n");
  ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_EQ(Opened(), 1u);
  EXPECT_EQ(NextNotice(), MSG_NULL);
  EXPECT_EQ(boxTexts(), "");
  ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_EQ(Opened(), 2u);  // released with the dialog, opened again with the next
}

TEST_F(UsbSource, ADeviceThatDoesNotOpenIsReportedAndRequestsClose) {
  for (const char* msf :
       {"[TWAIN]\nDriverName=Test Scanner\nInfDeviceDesc=Other Maker\n",
        "[TWAIN]\nDriverName=Test Scanner\nInfDeviceDesc=tervane simulated\n", "[TWAIN]\nDriverName=Test Scanner\n"}) {
    SCOPED_TRACE(msf);
    Open("tavdslo", msf);
    ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
    EXPECT_EQ(Enable(), TWRC_SUCCESS);
    EXPECT_EQ(boxTexts(), "Unable to connect to the scanner.|");
    EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
    EXPECT_EQ(Opened(), 0u);
    SourceTest::TearDown();
  }
}

}  // namespace
}  // namespace twain_testing
