// kodo5e's page entries as the engine calls them from its function table, on a context whose
// output cannot reach a printer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kodo5e/gray_patterns.h"
#include "pclcommon/pdev.h"
#include "pclread/job_reader.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/engine.h"

namespace {

using pcl::PclDevmode;
using pcl::PclPdev;

class Kodo5eEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "kodo5e");
    ASSERT_TRUE(library_) << GetLastError();
    DRVENABLEDATA data{};
    ASSERT_TRUE(library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));
    table_ = data;
  }
  void TearDown() override {
    if (pdev_ != nullptr) Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
    library_.Bind<PFN_DrvDisableDriver>("DrvDisableDriver")();
  }

  template <class Function>
  Function Entry(ULONG index) const {
    for (ULONG i = 0; i < table_.c; ++i)
      if (table_.pdrvfn[i].iFunc == index) return reinterpret_cast<Function>(table_.pdrvfn[i].pfn);
    ADD_FAILURE() << "no entry " << index;
    return nullptr;
  }

  // A context with no printer behind it: every send to the spooler fails.
  PclPdev* Enable(int32_t pagesPerSheet, int32_t banding = 0) {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    devmode->pagesPerSheet = pagesPerSheet;
    devmode->banding = banding;
    GDIINFO caps{};
    DEVINFO dev{};
    pdev_ = Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(&devmode->pub, nullptr, 0, nullptr, sizeof caps,
                                                          reinterpret_cast<ULONG*>(&caps), sizeof dev, &dev, nullptr,
                                                          nullptr, nullptr);
    surface_.dhpdev = pdev_;
    return reinterpret_cast<PclPdev*>(pdev_);
  }

  platform::Library library_;
  DRVENABLEDATA table_{};
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
};

// Lost page and job bytes fail the page's end and the job's end instead of passing for printed.
TEST_F(Kodo5eEntries, BytesThePrinterNeverTookFailThePageAndTheJob) {
  PclPdev* pdev = Enable(1);
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface_, nullptr, 1));
  ASSERT_TRUE(Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(&surface_));  // still in the buffer
  EXPECT_EQ(pdev->pageCount, 1);
  EXPECT_FALSE(Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(&surface_));
  EXPECT_FALSE(Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&surface_, 0));
  EXPECT_EQ(pdev->pageCount, 0);
}

// Pages a sheet the placement does not know fail every page before anything is written.
TEST_F(Kodo5eEntries, UnknownPagesASheetFailEveryPage) {
  for (const int32_t n : {6, 9, 16}) {
    SCOPED_TRACE(n);
    PclPdev* pdev = Enable(n);
    ASSERT_NE(pdev, nullptr);
    ASSERT_TRUE(Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface_, nullptr, 1));
    EXPECT_FALSE(Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(&surface_));
    EXPECT_FALSE(Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(&surface_));
    EXPECT_EQ(pdev->pageCount, 0);
    EXPECT_EQ(pdev->channel.output.count, 0);
    EXPECT_TRUE(Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&surface_, 0));  // nothing was owed
    Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
    pdev_ = nullptr;
  }
}

// A copy onto anything but a kodo5e surface, or without a target, is a bad call; a blit that leaves
// the page as it is succeeds.
TEST_F(Kodo5eEntries, CopiesNeedTheDeviceSurfaceAndANoOpBlitSucceeds) {
  ASSERT_NE(Enable(1), nullptr);
  SURFOBJ bitmap{};  // an ordinary bitmap
  SURFOBJ other{};
  RECTL target{0, 0, 8, 8};
  POINTL from{0, 0};
  const auto copyBits = Entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
  SetLastError(0);
  EXPECT_FALSE(copyBits(&other, &bitmap, nullptr, nullptr, &target, &from));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(copyBits(&surface_, &bitmap, nullptr, nullptr, nullptr, &from));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface_, nullptr, 1));
  EXPECT_TRUE(Entry<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(&surface_, nullptr, nullptr, nullptr, nullptr, &target, nullptr,
                                                    nullptr, nullptr, nullptr, 0xAAAA));
}

// A colour picture copied onto a banded page is halftoned from its pixels read in the order its
// translation gives: one that swaps red and blue into the device's red-first palette comes from a
// blue-first picture, one that keeps them from a red-first picture. Each pixel's bytes are FF 00 00:
// pure blue (grey 25) blue first, pure red (grey 76) red first.
TEST_F(Kodo5eEntries, ColourPicturesAreReadInTheByteOrderOfTheirTranslation) {
  constexpr LONG kSide = 16;
  HPALETTE device = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  ASSERT_NE(device, nullptr);
  for (const ULONG format : {BMF_24BPP, BMF_32BPP}) {
    const std::size_t bytesPerPixel = format == BMF_24BPP ? 3 : 4;
    for (const bool swapping : {true, false}) {
      SCOPED_TRACE(testing::Message() << "format " << format << (swapping ? ", swapping" : ", keeping"));
      PclPdev* pdev = Enable(1, 1);
      ASSERT_NE(pdev, nullptr);
      const std::size_t stride = (bytesPerPixel * kSide + 3) / 4 * 4;
      std::vector<BYTE> pixels(stride * kSide, 0);
      for (std::size_t row = 0; row < kSide; ++row)
        for (std::size_t x = 0; x < kSide; ++x) pixels[row * stride + x * bytesPerPixel] = 0xFF;
      SURFOBJ picture{};
      picture.iType = STYPE_BITMAP;
      picture.iBitmapFormat = format;
      picture.sizlBitmap = {kSide, kSide};
      picture.pvBits = picture.pvScan0 = pixels.data();
      picture.lDelta = LONG(stride);
      picture.cjBits = ULONG(pixels.size());
      picture.fjBitmap = BMF_TOPDOWN;
      // The engine's own pictures are blue first; a picture in the device's palette is red first.
      XLATEOBJ* xlate = swapping ? platform::gdi::CreateXlate(nullptr, format, device, BMF_24BPP)
                                 : platform::gdi::CreateXlate(device, format, device, BMF_24BPP);
      ASSERT_NE(xlate, nullptr);
      RECTL target{0, 0, kSide, kSide};
      POINTL from{0, 0};
      const BOOL copied =
          Entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(&surface_, &picture, nullptr, xlate, &target, &from);
      platform::gdi::DeleteXlate(xlate);
      ASSERT_TRUE(copied);

      // The buffered bytes, framed as a job for the reader.
      const pcl::PclOutput& out = pdev->channel.output;
      const std::string bytes = "\x1B%-12345X@PJL ENTER LANGUAGE = PCL\r\n" +
                                std::string(reinterpret_cast<const char*>(out.bytes), std::size_t(out.count)) +
                                "\x1B%-12345X";
      const pclread::JobListing job =
          pclread::ReadJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      ASSERT_EQ(job.rasters.size(), 1u);
      // Black where the grey (6 G + 3 R + B) / 10 lies below the cell's threshold; the rows of a
      // top-down picture take the matrix rows from that of its last page row on.
      const kodo5e::ThresholdMatrix matrix =
          kodo5e::BuildGrayPatterns(pdev->devmode.halftoneCell, pdev->devmode.densityAdjust);
      const int grey = swapping ? 255 / 10 : 3 * 255 / 10;
      std::vector<std::vector<std::uint8_t>> expected(kSide, std::vector<std::uint8_t>(kSide / 8, 0));
      for (LONG y = 0; y < kSide; ++y)
        for (LONG x = 0; x < kSide; ++x)
          if (grey < matrix.thresholds[((kSide - 1 + y) % matrix.width) * matrix.width + x % matrix.width])
            expected[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
      EXPECT_EQ(job.rasters[0].rows, expected);
      Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
      pdev_ = nullptr;
    }
  }
  EngDeletePalette(device);
}

}  // namespace
