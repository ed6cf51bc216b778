// The cover page upload as scripts/demo runs it: the real program puts the sample template into
// a simulated device's store, which keeps the page it decoded as a PNG.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <set>

#include "devicesim/protocols.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/launcher.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

class CoverPageUpload : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    devicesim::KeepCoverPagePictures(simulator.Routes(), Pictures());
  }
  static fs::path Pictures() { return platform_testing::CurrentRoot() / "received"; }

  static int Run(const std::vector<std::string>& arguments) {
    platform::Process process =
        platform::StartProgram(platform_testing::BinaryFolder() / "coverpage_upload", arguments, {});
    if (!process || !process.Wait()) return -1;
    return process.ExitCode().value_or(-1);
  }

  // The black pixels of the page within a box of the field layout's pixels.
  static int BlackIn(const QImage& page, int x, int y, int width, int height) {
    int black = 0;
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) black += qGray(page.pixel(column, row)) < 128;
    return black;
  }
};

TEST_F(CoverPageUpload, TheSampleGoesIntoItsSlotWithCaptionsDrawnAndFieldTextsLeftOut) {
  const fs::path file = platform_testing::CurrentRoot() / "Sample.cpt";
  ASSERT_EQ(Run({"--sample", "--port", std::to_string(HttpPort()), "--slot", "3", file.string()}), 0);
  EXPECT_TRUE(fs::is_regular_file(file));

  const devicesim::DeviceState state = GetDevice().Snapshot();
  const auto slot = std::find_if(state.coverPages.begin(), state.coverPages.end(),
                                 [](const devicesim::CoverPageSlot& s) { return s.id == 3; });
  ASSERT_NE(slot, state.coverPages.end());
  EXPECT_EQ(slot->name, "Sample");
  const devicesim::CoverPageContent& content = state.coverPageContents.at(3);
  std::multiset<std::string> keywords;
  for (const auto& field : content.layout) keywords.insert(field.keyword);
  EXPECT_EQ(keywords, (std::multiset<std::string>{"NAME", "COMPANY", "FAXNUMBER", "NAME", "FAXNUMBER", "SUBJECT",
                                                  "PAGES", "TIMESTAMP", "COMMENT"}));
  EXPECT_EQ(content.imageCompression, 4);  // T.6

  const QImage page(QString::fromStdString((Pictures() / "coverpage-3.png").string()));
  ASSERT_EQ(page.size(), QSize(1728, 2332));
  // The sample's title across the top holds ink; each field's box stays white, the device fills it.
  EXPECT_GT(BlackIn(page, 100, 100, 1528, 150), 1000);
  for (const auto& field : content.layout)
    EXPECT_EQ(BlackIn(page, field.x + 2, field.y + 2, field.width - 4, field.height - 4), 0) << field.keyword;
}

TEST_F(CoverPageUpload, RefusalsAndFailuresAreNotSuccesses) {
  const fs::path file = platform_testing::CurrentRoot() / "Sample.cpt";
  // Wrong usage: a slot the store has not, no template.
  EXPECT_EQ(Run({"--port", std::to_string(HttpPort()), "--slot", "21", file.string()}), 2);
  EXPECT_EQ(Run({"--port", std::to_string(HttpPort()), "--slot", "1"}), 2);
  // A template that is not there, and a device that refuses the command.
  EXPECT_EQ(Run({"--port", std::to_string(HttpPort()), "--slot", "1", file.string()}), 1);
  GetDevice().Update([](devicesim::DeviceState& state) { state.coverPageFaultCode = 601; });
  EXPECT_EQ(Run({"--sample", "--port", std::to_string(HttpPort()), "--slot", "1", file.string()}), 1);
  EXPECT_TRUE(GetDevice().Snapshot().coverPageContents.empty());
}

}  // namespace
