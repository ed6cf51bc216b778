// The transfer queue over several selected documents, as the box browser starts it: the source
// library linked as the network source and called at its entry the way the manager calls it, the
// browser's choices set as its widgets set them, the pages served by the simulator.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devicesim/page_maker.h"
#include "devicesim_testing/simulator_fixture.h"
#include "module_settings_file.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/registry_key.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "twain_datasource/box_browser.h"
#include "twain_datasource/network_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/progress.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
// Unlike a kind with only a path, this one names the box transport too, since the queue fetches
// its lists and pages through the source library itself.
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network", nullptr, nullptr,
                             NetworkBoxTransport};
}  // namespace tavds

namespace tavds {
namespace {

[[maybe_unused]] ::testing::Environment* const g_settings = ::testing::AddGlobalTestEnvironment(
    new twain_testing::ModuleSettingsFile("[TWAIN]\nDriverName=Test Scanner\nRegKey=QueueTest\n"));
[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

// Builds a document whose pages the simulator can serve. Format 0 gives black and white TIFF pages
// that grow wider, 48, 56 and 64 pixels for pages 1 to 3, so no two are alike. Other formats give
// JPEG colour pages of 37 by 21, whose rows of 111 bytes need padding.
devicesim::BoxDocument Document(std::uint32_t fileId, int pages, int imageFormat = 0) {
  devicesim::BoxDocument document{.fileId = fileId, .name = "Doc" + std::to_string(fileId), .imageFormat = imageFormat};
  for (int page = 1; page <= pages; ++page) {
    if (imageFormat == 0) {
      const auto image = devicesim::BlackAndWhite(page_testing::TextLikePicture(40 + 8 * page, 30));
      document.pages.push_back({devicesim::MakeTiffPage(image, {}), static_cast<int>(image.width), 30, 200, 200});
    } else {
      const auto picture = page_testing::ColourPicture(37, 21);
      document.pages.push_back({devicesim::MakeJpegPage(picture, 100), 37, 21, 100, 100});
    }
  }
  return document;
}

// Runs the source in this process without the manager: SetUp opens it, points it at the simulator
// and enters the one folder, so a test only has to select documents, start the download and
// transfer.
class TransferQueue : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      devicesim::BoxFolder folder{.folderId = 0x10, .name = "Scans"};
      // The page counts 3, 2, 4, 4 and 1 are what the expected totals and page lists below are
      // worked out from. The last document is the only one in colour.
      folder.documents = {Document(0xA, 3), Document(0xB, 2), Document(0xC, 4), Document(0xD, 4), Document(0xE, 1, 1)};
      state.scanBox.folders = {folder};
    });
  }
  void SetUp() override {
    SimulatorFixture::SetUp();
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return IDOK;
    });
    // Address and port have to be stored before ListRoot, which connects with them.
    SetServerAddress("127.0.0.1");
    SetHttpPort(HttpPort());
    SetPageFetch(&FetchPageOverHttp);
    application_.Id = 1;
    TW_IDENTITY source{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    ASSERT_TRUE(CreateTemporaryFolder());
    ASSERT_TRUE(Browser().ListRoot(NetworkBoxTransport()));
    ASSERT_TRUE(Browser().SelectFolder(NetworkBoxTransport(), 1));
  }
  void TearDown() override {
    // Closes the source before the hook goes, so a message box during the close still reaches the
    // hook and not the screen.
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    platform::SetMessageBoxHook({});
    SimulatorFixture::TearDown();
  }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DataSourceEntry(&application_, dg, dat, msg, data);
  }

  // Selects the documents of those file ids, in list order.
  void Select(std::vector<std::uint32_t> fileIds) {
    std::vector<int> items;
    const auto& entries = Browser().Entries();
    // The browser selects by position in its list, so the file ids are turned into indices. An id
    // that is not listed is passed over without a failure.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (std::find(fileIds.begin(), fileIds.end(), entries[i].fileId) != fileIds.end())
        items.push_back(static_cast<int>(i));
    Browser().SetSelection(items);
  }

  // One native transfer: the page number, the DIB and what MSG_ENDXFER answers.
  struct Image {
    TW_UINT32 page = 0;
    std::string dib;
    TW_UINT16 pending = 0;
  };
  // Follows the order of a TWAIN native transfer. The layout is read first because MSG_ENDXFER
  // moves the queue on, and the page number would then be the next image's.
  Image Transfer() {
    Image image;
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    image.page = layout.PageNumber;
    HGLOBAL dib = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    // The application owns the handle after the transfer, so the bytes are copied while it is
    // locked and the memory is then freed here.
    image.dib.assign(static_cast<const char*>(GlobalLock(dib)), GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    // 0xFFFF stands for more images to come, their number not given; 0 means that this was the
    // last one.
    image.pending = pending.Count;
    return image;
  }

  QWidget* ProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "CProgressDlg") return widget;
    return nullptr;
  }

  TW_IDENTITY application_{};
  std::vector<platform::MessageBoxRequest> boxes_;
};

TEST_F(TransferQueue, SelectedDocumentsComeOutPageByPageInTheirRanges) {
  // `total` counts the pages of all selected documents together. In the second case the range is
  // given backwards: 3 to 2 is taken as 2 to 3 and applied to each document anew, which makes 2,
  // 3, 2, 3 and a total of 4.
  const struct {
    const char* name;
    std::vector<std::uint32_t> selected;
    DWORD rangeChoice;
    int from, to;
    std::vector<TW_UINT32> pages;
    int total;
  } cases[] = {
      {"all pages of 3 and 2", {0xA, 0xB}, kPageAll, 1, 1, {1, 2, 3, 1, 2}, 5},
      {"range 3 to 2 of two 4-page documents", {0xC, 0xD}, kPageRange, 3, 2, {2, 3, 2, 3}, 4},
      {"current page 1 of each", {0xA, 0xC}, kPageCurrent, 1, 1, {1, 1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes and reopens source and simulator for every case, so no queue or choice carries over.
    // The calls stay balanced with those GoogleTest makes around the test.
    TearDown();
    SetUp();
    Select(c.selected);
    Browser().Choices().PageRange() = c.rangeChoice;
    Browser().SetRangeFields(c.from, c.to);
    ASSERT_TRUE(DownloadSelected());
    // The download leaves the source at 600 with the first image ready, so transfers can begin
    // without another call.
    EXPECT_EQ(State().dsState, 600);
    QWidget* progress = ProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->findChild<QLabel*>("1051")->text().toStdString(),
              "1/" + std::to_string(c.total) + " transferring");
    std::vector<TW_UINT32> pages;
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const Image image = Transfer();
      pages.push_back(image.page);
      // For the five pages of the first case this expects 0xFFFF four times and then 0. The change
      // from one document to the next must not show as an end.
      EXPECT_EQ(image.pending, i + 1 < c.pages.size() ? 0xFFFF : 0) << i;
    }
    EXPECT_EQ(pages, c.pages);
    // The last MSG_ENDXFER finishes the queue by itself: it asks for the close and takes the
    // progress window away.
    EXPECT_TRUE(State().closeRequested);
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(TransferQueue, CancelInTheProgressWindowEndsTheQueueAfterTheImageInHand) {
  Select({0xA, 0xB});
  Browser().Choices().PageRange() = kPageAll;
  ASSERT_TRUE(DownloadSelected());
  EXPECT_EQ(Transfer().pending, 0xFFFF);
  QWidget* progress = ProgressDialog();
  ASSERT_NE(progress, nullptr);
  // The label is already at the second image, because ending the first transfer prepares the next
  // page.
  EXPECT_EQ(progress->findChild<QLabel*>("1051")->text().toStdString(), "2/5 transferring");
  platform_testing::SaveScreenshot(*progress, "progress_dialog");
  QTest::mouseClick(progress->findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton);
  EXPECT_TRUE(ProgressCancelled());
  const Image second = Transfer();  // page 2 was prepared already and is still delivered
  EXPECT_EQ(second.page, 2u);
  // Three of the five pages are still waiting, but after the cancel no more are announced.
  EXPECT_EQ(second.pending, 0);
  EXPECT_TRUE(State().closeRequested);
}

TEST_F(TransferQueue, MemoryStripsOfAColourPageAreInRedGreenBlueOrder) {
  Select({0xE});
  Browser().Choices().PageRange() = kPageAll;
  // The same page twice: once as a native DIB (blue, green, red; bottom-up), once in strips.
  ASSERT_TRUE(DownloadSelected());
  const Image native = Transfer();
  // The first run is finished, its only image transferred, so the same selection can be queued
  // again.
  ASSERT_TRUE(DownloadSelected());
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.BitsPerPixel, 24);
  EXPECT_EQ(info.SamplesPerPixel, 3);
  EXPECT_EQ(info.XResolution.Whole, 100);
  std::string strips;
  std::vector<char> buffer(1 << 16);
  // Strips are collected until TWRC_XFERDONE, which comes with the last data, so that call's bytes
  // are appended as well. The comparison does not depend on how many strips the source makes.
  for (TW_UINT16 rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
    TW_IMAGEMEMXFER strip{};
    strip.Memory = TW_MEMORY{0, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    // Checked before the append, as BytesWritten means nothing after a failed call.
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE);
    strips.append(buffer.data(), strip.BytesWritten);
  }
  // Rows are padded to a multiple of 4 bytes: 37 * 3 is 111, and 114 / 4 * 4 in whole numbers
  // gives 112.
  const std::size_t stride = (37 * 3 + 3) / 4 * 4;
  // Skips the 40 bytes of the bitmap header; at 24 bits the pixels follow it directly.
  const std::string pixels = native.dib.substr(40);
  // Both sides hold 21 rows of 112 bytes, 2352 in all, so the strips carry the row padding too.
  ASSERT_EQ(strips.size(), pixels.size());
  for (std::size_t row = 0; row < 21; ++row)
    for (std::size_t x = 0; x < 37; ++x) {
      const char* rgb = strips.data() + row * stride + x * 3;
      // The bitmap is stored bottom-up, so row 0 of the strips is compared with its row 20, with
      // red and blue swapped.
      const char* bgr = pixels.data() + (20 - row) * stride + x * 3;
      ASSERT_TRUE(rgb[0] == bgr[2] && rgb[1] == bgr[1] && rgb[2] == bgr[0]) << row << "," << x;
    }
  // No palette for 24 bits.
  TW_PALETTE8 palette{};
  // The call succeeds all the same; only the count of 0 says that there is no palette.
  ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
  EXPECT_EQ(palette.NumColors, 0);
}

}  // namespace
}  // namespace tavds
