// The unattended download through TWAIN_32, as an application sees it: MSG_ENABLEDS with ShowUI
// FALSE takes the oldest document of the first folder, every page comes through the native, memory
// or file transfer, and the document is deleted from the device. The expected pixels come from the
// page maker's picture; the network and USB sources give the same bytes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim/page_maker.h"
#include "devicesim/simulator.h"
#include "devicesim_testing/cut_pages.h"
#include "devicesim_testing/usb_channel.h"
#include "expected_bitmap.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform/global_memory.h"
#include "platform/registry_key.h"
#include "platform_testing/fresh_root.h"
#include "source_fixture.h"

namespace twain_testing {
namespace {

using devicesim::PageCoding;

constexpr std::uint32_t kOldest = 0x101, kNewer = 0x102;
const std::string kNetworkMsf = "[TWAIN]\nDriverName=Test Scanner\nRegKey=Test\n";
const std::string kUsbMsf = "[TWAIN]\nDriverName=Test Scanner\nRegKey=Test\nInfDeviceDesc=Tervane Simulated\n";

struct Page {
  devicesim::PageImage image;
  std::string file;
};

// Pages of widths that are no multiple of 32, in each black-and-white coding.
std::vector<Page> OldestPages() {
  std::vector<Page> pages;
  const struct {
    std::uint32_t width, height;
    PageCoding coding;
  } shapes[] = {{301, 90, PageCoding::Mmr}, {250, 70, PageCoding::Mh}, {97, 40, PageCoding::Jbig}};
  for (const auto& shape : shapes) {
    Page page{devicesim::BlackAndWhite(page_testing::TextLikePicture(shape.width, shape.height)), {}};
    page.file = devicesim::MakeTiffPage(page.image, {.coding = shape.coding});
    pages.push_back(std::move(page));
  }
  return pages;
}

// What the application received of one image.
struct Delivered {
  TW_UINT32 pageNumber = 0;
  std::string bytes;
  std::vector<TW_UINT32> rowsPerCall;
  TW_UINT16 pending = 0;
};

enum class Mechanism { Native, Memory, File };

class Transfers : public SourceTest {
 protected:
  void SetUp() override {
    devicesim::SimulatorOptions options;
    options.usbSocketPath = devicesim::testing::UsbSocketPath();
    simulator_ = std::make_unique<devicesim::Simulator>(options);
    pages_ = OldestPages();
    Restock();
    simulator_->Start();
    devicesim::testing::RegisterUsbDevice(*simulator_);
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tervane\\Test\\Common", KEY_WRITE), ERROR_SUCCESS);
    key.WriteString(u"Server Address", u"127.0.0.1");
    key.WriteDword(u"HTTPPort", simulator_->HttpPort());
  }
  void TearDown() override {
    SourceTest::TearDown();
    simulator_->Stop();
  }

  // The scan box: folder "Scans" with the oldest document (three pages) and a newer one (two),
  // and a second folder.
  void Restock() {
    simulator_->GetDevice().Update([&](devicesim::DeviceState& state) {
      devicesim::BoxFolder folder{.folderId = 0x10, .name = "Scans"};
      std::vector<devicesim::BoxPage> oldest;
      for (const Page& page : pages_)
        oldest.push_back(
            {page.file, static_cast<int>(page.image.width), static_cast<int>(page.image.height), 200, 200});
      folder.documents.push_back(
          {.fileId = kNewer, .name = "Newer", .timestamp = "2011/07/01 09:00:00", .pages = {oldest[0], oldest[1]}});
      folder.documents.push_back(
          {.fileId = kOldest, .name = "Oldest", .timestamp = "2011/06/30 17:05:09", .pages = oldest});
      state.scanBox.folders = {folder, devicesim::BoxFolder{.folderId = 0x20, .name = "Other"}};
    });
  }

  // Closes the source and the manager and fills the box again, for another run in the same test.
  void Again() {
    SourceTest::TearDown();
    Restock();
  }

  // Opens the source and enables it without its dialog.
  void Start(const std::string& module, const std::string& msf) {
    Open(module, msf);
    ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
    ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  }

  Delivered Transfer(Mechanism mechanism) {
    Delivered image;
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    image.pageNumber = layout.PageNumber;
    if (mechanism == Mechanism::Native) {
      HGLOBAL dib = nullptr;
      EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
      image.bytes.assign(static_cast<const char*>(GlobalLock(dib)), GlobalSize(dib));
      GlobalUnlock(dib);
      EXPECT_EQ(GlobalFree(dib), nullptr);
    } else if (mechanism == Mechanism::Memory) {
      TW_IMAGEINFO info{};
      EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      const std::size_t stride =
          (std::size_t{static_cast<std::uint32_t>(info.ImageWidth)} * info.BitsPerPixel + 31) / 32 * 4;
      std::vector<char> buffer(stride * 5 / 2);  // two and a half rows
      for (TW_UINT16 rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{0, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
        rc = Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
        EXPECT_EQ(strip.YOffset * stride, image.bytes.size());
        image.rowsPerCall.push_back(TW_UINT32{strip.Rows});
        image.bytes.append(buffer.data(), strip.BytesWritten);
      }
    } else {
      const auto target = platform_testing::CurrentRoot() / ("page" + std::to_string(files_++) + ".bmp");
      TW_SETUPFILEXFER setup{};
      std::strcpy(setup.FileName, target.c_str());
      setup.Format = TWFF_BMP;
      EXPECT_EQ(Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
      EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
      image.bytes = tavds::FileBytes(target);
    }
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    image.pending = pending.Count;
    return image;
  }

  // Every image of the queue until MSG_ENDXFER answers 0.
  std::vector<Delivered> TransferAll(Mechanism mechanism) {
    std::vector<Delivered> images;
    EXPECT_EQ(NextNotice(), MSG_XFERREADY);
    do images.push_back(Transfer(mechanism));
    while (images.back().pending != 0 && images.size() < 10);
    return images;
  }

  bool Stored(std::uint32_t fileId) {
    return simulator_->GetDevice().Read([&](const devicesim::DeviceState& state) {
      return const_cast<devicesim::ScanBox&>(state.scanBox).FindDocument(fileId) != nullptr;
    });
  }

  std::unique_ptr<devicesim::Simulator> simulator_;
  std::vector<Page> pages_;
  int files_ = 0;
};

std::string ExpectedImage(Mechanism mechanism, const devicesim::PageImage& page) {
  const std::string rows = tavds::SourceRows(page);
  const std::string bottomUp = tavds::FlipRows(rows, (page.width + 31) / 32 * 4);
  switch (mechanism) {
    case Mechanism::Native:  // a packed DIB: the file without its file header
      return tavds::ExpectedBmp(page.width, page.height, 200, bottomUp).substr(14);
    case Mechanism::Memory:
      return rows;
    default:
      return tavds::ExpectedBmp(page.width, page.height, 200, bottomUp);
  }
}

TEST_F(Transfers, TheOldestDocumentComesThroughEachTransferThenLeavesTheDevice) {
  for (Mechanism mechanism : {Mechanism::Native, Mechanism::Memory, Mechanism::File}) {
    SCOPED_TRACE(static_cast<int>(mechanism));
    Start("tavdsnw", kNetworkMsf);
    const std::vector<Delivered> images = TransferAll(mechanism);
    ASSERT_EQ(images.size(), 3u);
    for (std::size_t i = 0; i < images.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(images[i].pageNumber, i + 1);
      EXPECT_EQ(images[i].pending, i + 1 < images.size() ? 0xFFFF : 0);
      EXPECT_TRUE(images[i].bytes == ExpectedImage(mechanism, pages_[i].image));
      if (mechanism == Mechanism::Memory) {
        // Two rows a call from a buffer of two and a half; the rest in the last.
        const auto& calls = images[i].rowsPerCall;
        for (std::size_t call = 0; call + 1 < calls.size(); ++call) EXPECT_EQ(calls[call], 2u);
        EXPECT_EQ(calls.size(), (pages_[i].image.height + 1) / 2);
      }
    }
    EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
    EXPECT_EQ(boxTexts(), "");
    EXPECT_FALSE(Stored(kOldest));
    EXPECT_TRUE(Stored(kNewer));
    Again();
  }
}

TEST_F(Transfers, TheUsbSourceGivesTheSameFilesAsTheNetworkSource) {
  Start("tavdsnw", kNetworkMsf);
  const std::vector<Delivered> overNetwork = TransferAll(Mechanism::File);
  Again();
  Start("tavdslo", kUsbMsf);
  const std::vector<Delivered> overUsb = TransferAll(Mechanism::File);
  ASSERT_EQ(overUsb.size(), 3u);
  ASSERT_EQ(overNetwork.size(), 3u);
  for (std::size_t i = 0; i < overUsb.size(); ++i) EXPECT_TRUE(overUsb[i].bytes == overNetwork[i].bytes) << i;
  EXPECT_FALSE(devicesim::testing::UsbEntries(simulator_->Log(), "OPEN").empty());
  EXPECT_FALSE(Stored(kOldest));
  EXPECT_EQ(boxTexts(), "");
}

TEST_F(Transfers, AnEmptyFirstFolderSaysNoDocumentIsStored) {
  simulator_->GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.folders[0].documents.clear(); });
  Start("tavdsnw", kNetworkMsf);
  EXPECT_EQ(boxTexts(), "No document stored.|");
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
}

TEST_F(Transfers, RefusedTransfersKeepTheImage) {
  Start("tavdsnw", kNetworkMsf);
  ASSERT_EQ(NextNotice(), MSG_XFERREADY);
  // A target that does not end in exactly ".bmp".
  TW_SETUPFILEXFER setup{};
  std::strcpy(setup.FileName, (platform_testing::CurrentRoot() / "page.BMP").c_str());
  ASSERT_EQ(Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
  // A memory buffer smaller than one row.
  std::vector<char> small(8);
  TW_IMAGEMEMXFER strip{};
  strip.Memory = TW_MEMORY{0, static_cast<TW_UINT32>(small.size()), small.data()};
  EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(boxTexts(), "Application error.|Application error.|");
  // The palette of the 1-bit image: black first.
  TW_PALETTE8 palette{};
  ASSERT_EQ(Source(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
  EXPECT_EQ(palette.NumColors, 2);
  EXPECT_EQ(palette.Colors[0].Channel1, 0);
  EXPECT_EQ(palette.Colors[1].Channel1, 255);
  // The image is still there for a transfer that works.
  const Delivered first = Transfer(Mechanism::Native);
  EXPECT_EQ(first.pageNumber, 1u);
  EXPECT_TRUE(first.bytes == ExpectedImage(Mechanism::Native, pages_[0].image));
  // Once the source is disabled there is no image, and so no palette.
  ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
  ASSERT_EQ(Source(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
  EXPECT_EQ(palette.NumColors, 0);
}

// A page whose data ends early comes as it came (white or grey below the cut) with "Unable to
// download the file.", and its document stays on the device; a JBIG strip cut short cannot be
// decoded at all: its page does not come, and the document stays too. Both sources alike.
TEST_F(Transfers, ADocumentWithAPageCutShortStaysOnTheDevice) {
  using devicesim::testing::CutJpeg;
  using devicesim::testing::CutTiffStrip;
  const devicesim::PageImage& mono = pages_[0].image;
  const devicesim::Picture picture = page_testing::ColourPicture(160, 120);
  const std::string jpeg = devicesim::MakeJpegPage(picture, 200);
  const struct {
    const char* name;
    std::string first, second;
    int imageFormat;
    std::size_t delivered;
  } cases[] = {
      {"T.6 strip cut short", pages_[0].file, CutTiffStrip(pages_[0].file, 60), 0, 2},
      {"MH strip cut short", pages_[0].file,
       CutTiffStrip(devicesim::MakeTiffPage(mono, {.coding = PageCoding::Mh}), 60), 0, 2},
      {"JBIG strip cut short", pages_[0].file,
       CutTiffStrip(devicesim::MakeTiffPage(mono, {.coding = PageCoding::Jbig}), 60), 0, 1},
      {"JPEG cut short", jpeg, CutJpeg(jpeg, jpeg.size() * 2 / 3), 1, 2},
  };
  for (const auto& [module, msf] : {std::pair{"tavdsnw", kNetworkMsf}, std::pair{"tavdslo", kUsbMsf}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(module) + ", " + c.name);
      simulator_->GetDevice().Update([&](devicesim::DeviceState& state) {
        devicesim::BoxDocument& oldest = *state.scanBox.FindDocument(kOldest);
        const int width = c.imageFormat != 0 ? 160 : static_cast<int>(mono.width);
        const int height = c.imageFormat != 0 ? 120 : static_cast<int>(mono.height);
        oldest.imageFormat = c.imageFormat;
        oldest.pages = {{c.first, width, height, 200, 200}, {c.second, width, height, 200, 200}};
      });
      Start(module, msf);
      const std::vector<Delivered> images = TransferAll(Mechanism::Native);
      EXPECT_EQ(images.size(), c.delivered);
      EXPECT_NE(boxTexts().find("Unable to download the file."), std::string::npos) << boxTexts();
      EXPECT_TRUE(Stored(kOldest));
      Again();
    }
  }
}

}  // namespace
}  // namespace twain_testing
