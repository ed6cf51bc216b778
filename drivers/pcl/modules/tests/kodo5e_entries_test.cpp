// kodo5e's page entries as the engine calls them from its function table, on a context whose
// output cannot reach a printer.
#include <gmock/gmock.h>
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

  void Disable() {
    Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
    pdev_ = nullptr;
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

// The bytes buffered since `from`.
std::string Buffered(const PclPdev& pdev, int32_t from) {
  const pcl::PclOutput& out = pdev.channel.output;
  return std::string(reinterpret_cast<const char*>(out.bytes) + from, std::size_t(out.count - from));
}

constexpr MIX kCopyPen = R2_COPYPEN << 8 | R2_COPYPEN;
// HP-GL/2 entered with its relative units, as the first drawing of a page does.
constexpr const char* kIntoHpgl2 = "\x1B%1BIR0,100,0,100";
// The copy pen's merge control, sent with every drawing.
constexpr const char* kCopyMerge = "MC1,240;";
// A black pen: a full screened vector, sent when the last one differs.
constexpr const char* kBlackPen = "SV1,100;";

// A line is drawn in its bounds as the window: a pen-up move to the origin, one to its start and a
// pen-down move to its end. A trivial clip clips nothing, and the window and pen sent for the line
// before are not sent again.
TEST_F(Kodo5eEntries, ALineIsDrawnInTheWindowOfItsBounds) {
  PclPdev* pdev = Enable(1);
  ASSERT_NE(pdev, nullptr);
  const auto lineTo = Entry<PFN_DrvLineTo>(INDEX_DrvLineTo);
  BRUSHOBJ black{};
  RECTL bounds{10, 20, 301, 41};
  int32_t from = pdev->channel.output.count;
  ASSERT_TRUE(lineTo(&surface_, nullptr, &black, 10, 20, 300, 40, &bounds, kCopyPen));
  EXPECT_EQ(Buffered(*pdev, from),
            std::string(kIntoHpgl2) + kCopyMerge + kBlackPen + "IW10,20,301,41;PU0,0;PU10,20;PD300,40;");

  CLIPOBJ* clip = EngCreateClip();
  ASSERT_NE(clip, nullptr);
  platform::gdi::SetClipTrivial(clip, RECTL{0, 0, 5, 5});
  from = pdev->channel.output.count;
  EXPECT_TRUE(lineTo(&surface_, clip, &black, 300, 40, 10, 20, &bounds, kCopyPen));
  EngDeleteClip(clip);
  EXPECT_EQ(Buffered(*pdev, from), std::string(kCopyMerge) + "PU0,0;PU300,40;PD10,20;");
}

// Under a clip of rectangles the line is drawn once in each part of its bounds a rectangle covers,
// in any order. A rectangle that misses the bounds draws nothing (no empty window), nor does a part
// with a coordinate left of or above the page; a single such rectangle draws nothing at all.
TEST_F(Kodo5eEntries, AClippedLineIsDrawnOnceInEachPartOfItsBounds) {
  PclPdev* pdev = Enable(1);
  ASSERT_NE(pdev, nullptr);
  const auto lineTo = Entry<PFN_DrvLineTo>(INDEX_DrvLineTo);
  BRUSHOBJ black{};
  RECTL bounds{-20, 10, 100, 50};
  CLIPOBJ* clip = EngCreateClip();
  ASSERT_NE(clip, nullptr);
  platform::gdi::SetClipRectangles(clip, {{-30, 0, 5, 30}, {60, 0, 200, 30}, {20, 40, 80, 45}, {0, 100, 200, 200}});
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  int32_t from = pdev->channel.output.count;
  ASSERT_TRUE(lineTo(&surface_, clip, &black, -20, 10, 99, 49, &bounds, kCopyPen));
  const std::string line = "PU0,0;PU-20,10;PD99,49;";
  const std::string right = "IW60,10,100,30;" + line, lower = "IW20,40,80,45;" + line;
  const std::string first = std::string(kIntoHpgl2) + kCopyMerge + kBlackPen, later = kCopyMerge;
  EXPECT_THAT(Buffered(*pdev, from), ::testing::AnyOf(first + right + later + lower, first + lower + later + right));

  platform::gdi::SetClipRectangles(clip, {{0, 100, 200, 200}});
  ASSERT_EQ(clip->iDComplexity, DC_RECT);
  from = pdev->channel.output.count;
  EXPECT_TRUE(lineTo(&surface_, clip, &black, -20, 10, 99, 49, &bounds, kCopyPen));
  EXPECT_EQ(Buffered(*pdev, from), "");
  EngDeleteClip(clip);
}

// On a banded page the line is left to the engine: FALSE and nothing sent. So is a line on a
// surface that is not kodo5e's.
TEST_F(Kodo5eEntries, ALineOnABandedPageIsLeftToTheEngine) {
  PclPdev* pdev = Enable(1, 1);
  ASSERT_NE(pdev, nullptr);
  const auto lineTo = Entry<PFN_DrvLineTo>(INDEX_DrvLineTo);
  BRUSHOBJ black{};
  RECTL bounds{10, 20, 301, 41};
  const int32_t from = pdev->channel.output.count;
  EXPECT_FALSE(lineTo(&surface_, nullptr, &black, 10, 20, 300, 40, &bounds, kCopyPen));
  SURFOBJ other{};
  EXPECT_FALSE(lineTo(&other, nullptr, &black, 10, 20, 300, 40, &bounds, kCopyPen));
  EXPECT_EQ(Buffered(*pdev, from), "");
}

// A write the printer does not take, wherever it falls in the drawing, fails the line; with room
// for the whole drawing it succeeds.
TEST_F(Kodo5eEntries, ALineFailsWhenAWriteFails) {
  const std::size_t drawing =
      std::string(kIntoHpgl2).size() +
      std::string(std::string(kCopyMerge) + kBlackPen + "IW10,20,301,41;PU0,0;PU10,20;PD300,40;").size();
  for (std::size_t room = 0; room <= drawing; ++room) {
    SCOPED_TRACE(room);
    PclPdev* pdev = Enable(1);
    ASSERT_NE(pdev, nullptr);
    pdev->channel.output.count = pcl::kPclOutputSize - int32_t(room);
    BRUSHOBJ black{};
    RECTL bounds{10, 20, 301, 41};
    EXPECT_EQ(Entry<PFN_DrvLineTo>(INDEX_DrvLineTo)(&surface_, nullptr, &black, 10, 20, 300, 40, &bounds, kCopyPen),
              room == drawing ? TRUE : FALSE);
    Disable();
  }
}

}  // namespace
