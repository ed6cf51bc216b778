// The cover page upload as scripts/demo runs it: the real program puts the sample template into
// a simulated device's store, which keeps the page it decoded as a PNG.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <set>

#include "devicesim/protocols.h"
#include "devicesim_testing/simulator_fixture.h"
#include "leafwright/draw_doc.h"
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

// A landscape template is a landscape page without any printer settings: a box near its right
// edge, past where a portrait page ends, is scaled into the upload page whole.
TEST_F(CoverPageUpload, ALandscapeTemplateIsUploadedAsALandscapePage) {
  const fs::path file = platform_testing::CurrentRoot() / "Wide.cpt";
  {
    leafwright::CDrawDoc document;
    document.Page().orientation = 1;
    document.ApplyPageSetup();
    auto box = std::make_unique<leafwright::CDrawRect>(leafwright::DocRect{900, 300, 1100, 100});
    box->brush.colour = 0;
    document.AddObject(std::move(box));
    ASSERT_TRUE(document.OnSaveDocument(file));
  }
  ASSERT_EQ(Run({"--port", std::to_string(HttpPort()), "--slot", "2", file.string()}), 0);
  const QImage page(QString::fromStdString((Pictures() / "coverpage-2.png").string()));
  ASSERT_EQ(page.size(), QSize(1728, 2332));
  // x 900 to 1100 of a 2332-unit page is pixels 1531 to 1679; y 300 to 100 of 1728 units, 761 to 1031.
  EXPECT_EQ(BlackIn(page, 1540, 770, 130, 250), 130 * 250);
  EXPECT_EQ(BlackIn(page, 0, 0, 1500, 2332), 0);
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
