// kodo5e's page entries as the engine calls them from its function table, on a context whose
// output cannot reach a printer.
#include <gtest/gtest.h>

#include <memory>

#include "pclcommon/pdev.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "platformgdi/driver_entries.h"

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
  PclPdev* Enable(int32_t pagesPerSheet) {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    devmode->pagesPerSheet = pagesPerSheet;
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

}  // namespace
