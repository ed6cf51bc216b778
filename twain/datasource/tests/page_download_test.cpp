// Page files fetched from the simulator's scan box over HTTP into the page cache, and decoded
// from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devicesim/page_maker.h"
#include "devicesim_testing/simulator_fixture.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "twain_datasource/network_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_convert.h"

namespace tavds {
namespace {

// Fetches pages from a simulated device over HTTP into the temporary folder and counts the
// requests in the device's log to tell a download from a cache hit. The device offers one folder
// with a single document of one page, whose bytes are kept for comparison. The server address,
// port, fetch function and message box hook are global settings, so they are set once the
// simulator is up, and the fetch function and hook are removed before it goes down.
class PageDownload : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    picture_ = devicesim::BlackAndWhite(page_testing::TextLikePicture(301, 120));
    tiff_ = devicesim::MakeTiffPage(picture_, {.coding = devicesim::PageCoding::Mr});
    simulator.GetDevice().Update([&](devicesim::DeviceState& state) {
      devicesim::BoxFolder folder{.folderId = 0x10, .name = "Open"};
      folder.documents.push_back(devicesim::BoxDocument{
          .fileId = 0xABC, .name = "Doc1", .pages = {devicesim::BoxPage{tiff_, 301, 120, 200, 200}}});
      state.scanBox.folders = {folder};
    });
  }
  void SetUp() override {
    SimulatorFixture::SetUp();
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(platform::WideToUtf8(request.text));
      return IDOK;
    });
    SetServerAddress("127.0.0.1");
    SetHttpPort(HttpPort());
    SetPageFetch(&FetchPageOverHttp);
    ASSERT_TRUE(CreateTemporaryFolder());
  }
  void TearDown() override {
    DeleteTemporaryFolder();
    SetPageFetch(nullptr);
    platform::SetMessageBoxHook({});
    SimulatorFixture::TearDown();
  }

  devicesim::PageImage picture_;
  std::string tiff_;
  std::vector<std::string> boxes_;
};

TEST_F(PageDownload, APageIsFetchedOnceThenServedFromTheCache) {
  ASSERT_TRUE(GetBoxFile(0xABC, 1));
  // The file id as eight hexadecimal digits, then the page number.
  EXPECT_EQ(CurrentPageFile(), TemporaryFolder() / "00000ABC_1.img");
  std::ifstream in(CurrentPageFile(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(bytes.str() == tiff_);
  ASSERT_TRUE(GetBoxFile(0xABC, 1));
  // Still one request after two calls, so the second was answered from the file.
  EXPECT_EQ(Log().ForPath("/loadimg.cgi").size(), 1u);

  PageImageInfo info;
  ASSERT_TRUE(ConvertTiffPageToBitmap(CurrentPageFile(), 1, nullptr, info));
  EXPECT_EQ(info.width, 301);
  EXPECT_EQ(info.xResolution, 200);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PageDownload, AFailedFetchReportsAndLeavesNoFile) {
  // The document has one page, so page 2 does not exist on the device.
  EXPECT_FALSE(GetBoxFile(0xABC, 2));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
  EXPECT_FALSE(std::filesystem::exists(BoxPageImageFile(0xABC, 2)));

  // Without a temporary folder nothing is fetched.
  DeleteTemporaryFolder();
  EXPECT_FALSE(GetBoxFile(0xABC, 1));
  // The one request is the failed one for page 2; the call without a folder added none.
  EXPECT_EQ(Log().ForPath("/loadimg.cgi").size(), 1u);
}

}  // namespace
}  // namespace tavds
