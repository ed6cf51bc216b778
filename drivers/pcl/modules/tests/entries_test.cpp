// The two driver modules as the engine loads them: their exports, function tables, device contexts
// and the carrying of a job from one context to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kodoxl/xl_soft_font.h"
#include "kodoxl/xl_stream.h"
#include "pclcommon/pdev.h"
#include "platform/error.h"
#include "platform/module.h"
#include "job_folders.h"
#include "platformgdi/driver_entries.h"
#include "platform_testing/fresh_root.h"

namespace {

using pcl::PclDevmode;
using pcl::PclPdev;
using pclmodule_testing::JobFolders;

// One test parameter: the name serves both as the library to load and as the suffix of the test's
// name.
struct Module {
  const char* name;
  pcl::PclDriver driver;
};
// The order matters, since the Kodo5e and Kodoxl suites below pick their module by index.
constexpr Module kModules[] = {{"kodo5e", pcl::PclDriver::kodo5e}, {"kodoxl", pcl::PclDriver::kodoxl}};

// Loads the module anew for each test, binds its entries and enables the driver. Contexts made
// through Enable are recorded in contexts_, so a test may leave them open and TearDown ends them.
class DriverModule : public ::testing::TestWithParam<Module> {
 protected:
  void SetUp() override {
    // Loaded by its name without extension, as a queue's driver names it.
    library_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), GetParam().name);
    ASSERT_TRUE(library_) << GetLastError();
    enablePdev_ = library_.Bind<PFN_DrvEnablePDEV>("DrvEnablePDEV");
    disablePdev_ = library_.Bind<PFN_DrvDisablePDEV>("DrvDisablePDEV");
    resetPdev_ = library_.Bind<PFN_DrvResetPDEV>("DrvResetPDEV");
    startDoc_ = library_.Bind<PFN_DrvStartDoc>("DrvStartDoc");
    endDoc_ = library_.Bind<PFN_DrvEndDoc>("DrvEndDoc");
    // The helpers call these pointers unchecked; a failed assertion here keeps the test body from
    // running.
    ASSERT_TRUE(enablePdev_ && disablePdev_ && resetPdev_ && startDoc_ && endDoc_);
    DRVENABLEDATA data{};
    // Version 0x30000 is the state the tests start from; a test that enables the driver again
    // changes what later contexts are told.
    ASSERT_TRUE(library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));
  }
  // Contexts go first, while the driver that made them is still enabled.
  void TearDown() override {
    for (DHPDEV pdev : contexts_) disablePdev_(pdev);
    library_.Bind<PFN_DrvDisableDriver>("DrvDisableDriver")();
  }

  // The defaults with the caller's changes.
  static std::unique_ptr<PclDevmode> Devmode() {
    // Each call makes a separate DEVMODE, so a test can alter one before Enable without touching
    // another.
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    return devmode;
  }

  // Makes a context and returns it as the PclPdev behind the handle, so tests can read and set its
  // fields directly. The capabilities are collected in local structures and copied out only for
  // callers that ask. A failed call returns null and is not recorded.
  PclPdev* Enable(const PclDevmode& devmode, GDIINFO* info = nullptr, DEVINFO* devInfo = nullptr) {
    GDIINFO caps{};
    DEVINFO dev{};
    // The handles start non-null so that the check below can see the driver clear all three, on
    // failure as well as success.
    HSURF patterns[3] = {HSURF(1), HSURF(2), HSURF(3)};
    DHPDEV pdev = enablePdev_(const_cast<DEVMODEW*>(&devmode.pub), nullptr, 3, patterns, sizeof caps,
                              reinterpret_cast<ULONG*>(&caps), sizeof dev, &dev, nullptr, nullptr, nullptr);
    if (pdev != nullptr) contexts_.push_back(pdev);
    for (HSURF pattern : patterns) EXPECT_EQ(pattern, nullptr);
    if (info != nullptr) *info = caps;
    if (devInfo != nullptr) *devInfo = dev;
    return reinterpret_cast<PclPdev*>(pdev);
  }

  void Disable(PclPdev* pdev) {
    // Taken off the list first, or TearDown would end the same context a second time.
    std::erase(contexts_, reinterpret_cast<DHPDEV>(pdev));
    disablePdev_(reinterpret_cast<DHPDEV>(pdev));
  }

  // Paper code 261 from the private part's first custom entry, 100 x 150 mm.
  static std::unique_ptr<PclDevmode> CustomDevmode(float width = 100, float length = 150) {
    auto devmode = Devmode();
    devmode->pub.dmPaperSize = 261;
    const int32_t millimetres = pcl::kCustomUnitMillimetres;
    // An entry holds the width at byte 0, the length at byte 4 and the unit at byte 8. memcpy
    // stores the bits of the floats as they are, with no conversion to the type of the array.
    std::memcpy(devmode->customPaperEntries, &width, 4);
    std::memcpy(devmode->customPaperEntries + 4, &length, 4);
    std::memcpy(devmode->customPaperEntries + 8, &millimetres, 4);
    return devmode;
  }

  static SURFOBJ SurfaceOf(PclPdev* pdev) {
    // Only the context handle is filled in, which is all that the document calls in these tests
    // are given to work with.
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    return surface;
  }

  // Must stay loaded as long as the pointers below are in use, since they point into the module.
  platform::Library library_;
  PFN_DrvEnablePDEV enablePdev_ = nullptr;
  PFN_DrvDisablePDEV disablePdev_ = nullptr;
  PFN_DrvResetPDEV resetPdev_ = nullptr;
  PFN_DrvStartDoc startDoc_ = nullptr;
  PFN_DrvEndDoc endDoc_ = nullptr;
  std::vector<DHPDEV> contexts_;
};

TEST_P(DriverModule, ExportsTheDriverEntriesAndNoOthers) {
  // Bound as a plain function type because only the presence of the address is checked, not its
  // signature.
  for (const char* name :
       {"DllEntryPoint",   "DrvEnableDriver",  "DrvDisableDriver",     "DrvQueryDriverInfo", "DrvEnablePDEV",
        "DrvCompletePDEV", "DrvResetPDEV",     "DrvDisablePDEV",       "DrvEnableSurface",   "DrvDisableSurface",
        "DrvStartBanding", "DrvNextBand",      "DrvStartDoc",          "DrvStartPage",       "DrvSendPage",
        "DrvEndDoc",       "DrvBitBlt",        "DrvStretchBlt",        "DrvCopyBits",        "DrvLineTo",
        "DrvStrokePath",   "DrvFillPath",      "DrvStrokeAndFillPath", "DrvRealizeBrush",    "DrvTextOut",
        "DrvQueryFont",    "DrvQueryFontTree", "DrvQueryFontData",     "DrvGetGlyphMode"})
    EXPECT_NE(library_.Bind<void (*)()>(name), nullptr) << name;
  // Absent from the exports in both modules, although kodo5e does carry the function in its table,
  // as the next test shows.
  EXPECT_EQ(library_.Bind<void (*)()>("DrvDitherColor"), nullptr);
}

TEST_P(DriverModule, HandsTheEngineItsTableForVersionsFrom0x20000) {
  auto enable = library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver");
  DRVENABLEDATA data{};
  // Both limits are tested one step short: a version just below 0x20000 and a buffer one byte too
  // small.
  EXPECT_FALSE(enable(0x1FFFF, sizeof data, &data));
  EXPECT_FALSE(enable(0x30000, sizeof data - 1, &data));
  ASSERT_TRUE(enable(0x20000, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  // The order is compared as well as the contents. With the last three, kodoxl has 25 entries, and
  // the dither entry makes 26 for kodo5e.
  std::vector<ULONG> indices = {0, 7, 1, 2, 3, 4, 23, 26, 27, 28, 37, 32, 33, 35, 34, 18, 20, 19, 31, 14, 15, 16};
  if (GetParam().driver == pcl::PclDriver::kodo5e) indices.push_back(INDEX_DrvDitherColor);
  // These follow the dither entry, so their positions differ by one between the two modules.
  indices.insert(indices.end(), {12, 57, 58});
  ASSERT_EQ(data.c, indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, indices[i]) << i;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << i;
  }

  // The engine's version reaches every new context's DEVMODE.
  EXPECT_EQ(Enable(*Devmode())->devmode.engineIsV3, 0);
  // Enabling again on the same loaded module must change what the next context is told, from 0 to
  // 1.
  ASSERT_TRUE(enable(0x30000, sizeof data, &data));
  EXPECT_EQ(Enable(*Devmode())->devmode.engineIsV3, 1);
}

// The engine calls the table, an application's host may bind the export: both reach one function.
TEST_P(DriverModule, EachExportIsTheTablesEntryOfItsName) {
  const struct {
    ULONG index;
    const char* name;
  } names[] = {{INDEX_DrvEnablePDEV, "DrvEnablePDEV"},
               {INDEX_DrvResetPDEV, "DrvResetPDEV"},
               {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
               {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},
               {INDEX_DrvEnableSurface, "DrvEnableSurface"},
               {INDEX_DrvDisableSurface, "DrvDisableSurface"},
               {INDEX_DrvTextOut, "DrvTextOut"},
               {INDEX_DrvQueryFont, "DrvQueryFont"},
               {INDEX_DrvQueryFontTree, "DrvQueryFontTree"},
               {INDEX_DrvQueryFontData, "DrvQueryFontData"},
               {INDEX_DrvGetGlyphMode, "DrvGetGlyphMode"},
               {INDEX_DrvSendPage, "DrvSendPage"},
               {INDEX_DrvStartPage, "DrvStartPage"},
               {INDEX_DrvStartDoc, "DrvStartDoc"},
               {INDEX_DrvEndDoc, "DrvEndDoc"},
               {INDEX_DrvBitBlt, "DrvBitBlt"},
               {INDEX_DrvStretchBlt, "DrvStretchBlt"},
               {INDEX_DrvCopyBits, "DrvCopyBits"},
               {INDEX_DrvLineTo, "DrvLineTo"},
               {INDEX_DrvStrokePath, "DrvStrokePath"},
               {INDEX_DrvFillPath, "DrvFillPath"},
               {INDEX_DrvStrokeAndFillPath, "DrvStrokeAndFillPath"},
               {INDEX_DrvRealizeBrush, "DrvRealizeBrush"},
               {INDEX_DrvStartBanding, "DrvStartBanding"},
               {INDEX_DrvNextBand, "DrvNextBand"}};
  DRVENABLEDATA data{};
  ASSERT_TRUE(library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));
  // Counts the matches, so that an index missing from the table fails the test instead of passing
  // unnoticed.
  std::size_t named = 0;
  for (ULONG i = 0; i < data.c; ++i)
    for (const auto& n : names)
      if (n.index == data.pdrvfn[i].iFunc) {
        ++named;
        // Both sides are cast to one plain function type, so the comparison is of addresses alone.
        EXPECT_EQ(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn), library_.Bind<void (*)()>(n.name)) << n.name;
      }
  // All 25 names must be found. The extra dither entry of kodo5e matches no name and so adds
  // nothing to the count.
  EXPECT_EQ(named, std::size(names));
}

TEST_P(DriverModule, AnswersOnlyTheUserModeQuery) {
  auto query = library_.Bind<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
  // The answer starts at 7, a value the query does not give, so an untouched buffer can be told
  // from a written one.
  DWORD answer = 7, needed = 0;
  // Three bytes are one too few: the call fails but still reports the four it needs, and leaves
  // the answer alone.
  EXPECT_FALSE(query(DRVQUERY_USERMODE, &answer, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(answer, 7u);
  ASSERT_TRUE(query(DRVQUERY_USERMODE, &answer, 4, &needed));
  EXPECT_EQ(answer, 1u);
  // Cleared so that the unsupported query below can be seen to report no size.
  needed = 0;
  EXPECT_FALSE(query(2, &answer, 4, &needed));
  EXPECT_EQ(needed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Pcl, DriverModule, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty fixtures that give the tests of a single driver their own suites, so they do not run
// against the other module.
class Kodo5e : public DriverModule {};
class Kodoxl : public DriverModule {};
INSTANTIATE_TEST_SUITE_P(Pcl, Kodo5e, ::testing::Values(kModules[0]), [](const auto&) { return "kodo5e"; });
INSTANTIATE_TEST_SUITE_P(Pcl, Kodoxl, ::testing::Values(kModules[1]), [](const auto&) { return "kodoxl"; });

TEST_P(DriverModule, ReportsThePrintableAreaOfTheJobsPaper) {
  // Paper 9 in landscape. At 600 dpi kodoxl's area is 100 dots larger than kodo5e's in both
  // directions, 6814 x 4760 against 6714 x 4660, and at 300 dpi the figures are exactly half.
  struct Case {
    SHORT quality;
    ULONG kodo5eWidth, kodo5eHeight, kodoxlWidth, kodoxlHeight;
  };
  for (const Case& c : {Case{600, 6714, 4660, 6814, 4760}, Case{300, 3357, 2330, 3407, 2380}}) {
    auto devmode = Devmode();
    devmode->pub.dmPaperSize = 9;
    devmode->pub.dmOrientation = 2;
    devmode->pub.dmPrintQuality = c.quality;
    GDIINFO info{};
    DEVINFO devInfo{};
    PclPdev* pdev = Enable(*devmode, &info, &devInfo);
    ASSERT_NE(pdev, nullptr);
    const bool kodo5e = GetParam().driver == pcl::PclDriver::kodo5e;
    EXPECT_EQ(info.ulHorzRes, kodo5e ? c.kodo5eWidth : c.kodoxlWidth) << c.quality;
    EXPECT_EQ(info.ulVertRes, kodo5e ? c.kodo5eHeight : c.kodoxlHeight) << c.quality;
    // The context draws on what it reported.
    EXPECT_EQ(ULONG(pdev->band.pageWidth), info.ulHorzRes);
    EXPECT_EQ(ULONG(pdev->band.pageHeight), info.ulVertRes);
    EXPECT_EQ(pdev->resolution, c.quality);
    // The count matches the 78 rows that the font test below walks through.
    EXPECT_EQ(devInfo.cFonts, 78u);
    EXPECT_NE(devInfo.hpalDefault, nullptr);
    EXPECT_EQ(pdev->downloadedFontCapacity, 5);
    EXPECT_EQ(pdev->nextSoftFontId, 0x4000);
  }
}

TEST_P(DriverModule, KeepsItsOwnCustomPaperGeometry) {
  // Two contexts of different custom sizes at once: each reports its own.
  auto first = CustomDevmode(100, 150), second = CustomDevmode(200, 250);
  // The first context is still open when the second is made, so geometry left over from the first
  // would show up in b.
  GDIINFO a{}, b{};
  ASSERT_NE(Enable(*first, &a), nullptr);
  ASSERT_NE(Enable(*second, &b), nullptr);
  const LONG margins = GetParam().driver == pcl::PclDriver::kodo5e ? 300 : 200;
  // 100 mm: 1000 * 600 / 254 dots, less the margins.
  EXPECT_EQ(a.ulHorzRes, ULONG(2362 - margins));
  // 200 mm is 2000 * 600 / 254 = 4724 dots. The physical height below is the full 150 mm, 3543
  // dots, with no margin taken off.
  EXPECT_EQ(b.ulHorzRes, ULONG(4724 - margins));
  EXPECT_EQ(a.szlPhysSize.cy, 3543);
}

// A context loads the resident fonts' metrics it reports, and those of the watermark when device
// fonts are off; the engine is offered device fonts only when they are on.
TEST_P(DriverModule, ReportsAndLoadsTheResidentFontsThatAreInForce) {
  auto queryFont = library_.Bind<PFN_DrvQueryFont>("DrvQueryFont");
  auto queryTree = library_.Bind<PFN_DrvQueryFontTree>("DrvQueryFontTree");
  // The last case tells the two flags apart: with device fonts off and a watermark on, 78 fonts
  // are loaded for the driver's own use but none is offered to the engine.
  const struct {
    int32_t noDeviceFonts, watermark;
    ULONG fonts;
    bool offered, loaded;
  } cases[] = {{0, 0, 78, true, true}, {0, 1, 78, true, true}, {1, 0, 0, false, false}, {1, 1, 78, false, true}};
  for (const auto& c : cases) {
    auto devmode = Devmode();
    devmode->noDeviceFonts = c.noDeviceFonts;
    devmode->watermarkOn = c.watermark;
    DEVINFO devInfo{};
    PclPdev* pdev = Enable(*devmode, nullptr, &devInfo);
    ASSERT_NE(pdev, nullptr) << c.noDeviceFonts << c.watermark;
    EXPECT_EQ(devInfo.cFonts, c.fonts);
    const auto dhpdev = reinterpret_cast<DHPDEV>(pdev);
    ULONG_PTR id = 0;
    // Faces count from 1, so these are the two ends of the range. DrvQueryFont shows what is
    // offered and DrvQueryFontTree what is loaded.
    for (ULONG face : {1u, 78u}) {
      EXPECT_EQ(queryFont(dhpdev, 0, face, &id) != nullptr, c.offered) << face;
      EXPECT_EQ(queryTree(dhpdev, 0, face, QFT_GLYPHSET, &id) != nullptr, c.loaded) << face;
    }
    // The table is read only when the fonts are loaded, and from row 1, since rows are numbered
    // like the faces.
    if (c.loaded)
      for (int row = 1; row <= 78; ++row) EXPECT_NE(pdev->fontTable[row].metrics, nullptr) << row;
  }
}

TEST_P(DriverModule, RefusesAResetWithAContextOfNoDriver) {
  PclPdev* pdev = Enable(*Devmode());
  ASSERT_NE(pdev, nullptr);
  // A copy taken before the refused calls, compared at the end to show that neither of them
  // altered the live context's settings.
  const PclDevmode before = pdev->devmode;
  // As large as a real context, so the driver can read any field of it within bounds, yet filled
  // with bytes that no context would hold.
  std::vector<BYTE> stranger(sizeof(PclPdev), 0x5A);
  SetLastError(0);
  EXPECT_FALSE(resetPdev_(reinterpret_cast<DHPDEV>(stranger.data()), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The second refusal is the other way round: a real old context with no new one to receive the
  // job.
  EXPECT_FALSE(resetPdev_(reinterpret_cast<DHPDEV>(pdev), nullptr));
  EXPECT_EQ(std::memcmp(&before, &pdev->devmode, sizeof before), 0);
}

TEST_P(DriverModule, CarriesTheJobsLayoutAndCoverToTheNewContext) {
  // The old context gets settings that the new one does not ask for, so finding them there
  // afterwards shows that they were carried.
  auto oldDevmode = Devmode();
  oldDevmode->pagesPerSheet = 2;
  oldDevmode->pageBorder = 1;
  oldDevmode->coverPage = 1;
  oldDevmode->coverSourceIndex = 5;
  oldDevmode->duplexMode = 2;
  PclPdev* old = Enable(*oldDevmode);
  auto freshDevmode = Devmode();
  // A paper other than the one expected after the reset; without it, the check for paper 9 could
  // pass with nothing carried.
  freshDevmode->pub.dmPaperSize = 1;
  PclPdev* fresh = Enable(*freshDevmode);
  ASSERT_TRUE(old && fresh);
  // Set by hand to look like a job that has already sent three pages, with no document started.
  old->pageCount = 3;
  old->devmode.pjlJobOpen = 1;
  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  EXPECT_EQ(fresh->devmode.pagesPerSheet, 2);
  EXPECT_EQ(fresh->devmode.pageBorder, 1);
  EXPECT_EQ(fresh->pageCount, 3);
  EXPECT_EQ(fresh->devmode.pjlJobOpen, 1);
  EXPECT_EQ(fresh->paperCode, 9);  // the old context's paper
  EXPECT_EQ(fresh->devmode.duplexMode, 2);
  EXPECT_EQ(fresh->devmode.coverPage, 1);
  EXPECT_EQ(fresh->devmode.coverSourceIndex, 5);
}

TEST_P(DriverModule, ASingleJobResetKeepsTheNewPaper) {
  // Plain defaults and no pages counted: unlike the test above, there is no layout or running job
  // for the reset to carry.
  PclPdev* old = Enable(*Devmode());
  auto freshDevmode = CustomDevmode();
  freshDevmode->coverSourceIndex = 9;
  PclPdev* fresh = Enable(*freshDevmode);
  ASSERT_TRUE(old && fresh);
  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  EXPECT_EQ(fresh->paperCode, 261);
  EXPECT_EQ(fresh->customWidthMm, 100);
  EXPECT_EQ(fresh->customLengthMm, 150);
  // The new context's own index of 9 does not survive the reset, though its custom paper does.
  EXPECT_EQ(fresh->devmode.coverSourceIndex, 1);
}

// A reverse-order job whose settings change mid-job: the new context takes the page files, the
// old one ends without touching them, and the job ends whole on the new context.
TEST_P(DriverModule, AResetMidJobHandsThePageFilesToTheNewContext) {
  auto devmode = Devmode();
  devmode->reverseOrder = 1;
  PclPdev* old = Enable(*devmode);
  PclPdev* fresh = Enable(*devmode);
  ASSERT_TRUE(old && fresh);
  SURFOBJ oldSurface = SurfaceOf(old), freshSurface = SurfaceOf(fresh);
  // The u prefix gives 16-bit characters to match the driver's WCHAR, and the cast is needed
  // because the entry takes a non-const string.
  ASSERT_TRUE(startDoc_(&oldSurface, const_cast<LPWSTR>(u"reset"), 1));
  EXPECT_EQ(JobFolders(), 1u);
  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  // Ending the old context here, before the job is finished, would remove the folder if it still
  // owned the page files.
  Disable(old);
  EXPECT_EQ(JobFolders(), 1u);
  // The engine starts the document again on the new context: the job goes on.
  ASSERT_TRUE(startDoc_(&freshSurface, const_cast<LPWSTR>(u"reset"), 1));
  EXPECT_EQ(JobFolders(), 1u);
  ASSERT_NE(fresh->documentName, nullptr);
  // The name has to be present on the new context while the job runs and gone again once it has
  // ended.
  EXPECT_EQ(std::u16string_view(fresh->documentName), u"reset");
  EXPECT_TRUE(endDoc_(&freshSurface, 0));
  EXPECT_EQ(JobFolders(), 0u);
  EXPECT_EQ(fresh->documentName, nullptr);
}

// Covers two ways out on a single context: an explicit abort, then a second job cut off when the
// context itself is disabled.
TEST_P(DriverModule, AnAbandonedJobOrAContextEndingMidJobLeavesNoPageFiles) {
  auto devmode = Devmode();
  devmode->bookletPrint = 1;
  PclPdev* pdev = Enable(*devmode);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ surface = SurfaceOf(pdev);
  ASSERT_TRUE(startDoc_(&surface, nullptr, 1));
  EXPECT_EQ(JobFolders(), 1u);
  // Abandoning a job is reported as success, even though no output is produced.
  EXPECT_TRUE(endDoc_(&surface, ED_ABORTDOC));
  EXPECT_EQ(JobFolders(), 0u);

  ASSERT_TRUE(startDoc_(&surface, nullptr, 2));
  EXPECT_EQ(JobFolders(), 1u);
  // No DrvEndDoc is called for this job, so the cleanup has to come from ending the context.
  Disable(pdev);
  EXPECT_EQ(JobFolders(), 0u);
}

TEST_P(Kodo5e, AResetHandsOverTheBufferedBytes) {
  PclPdev* old = Enable(*Devmode());
  PclPdev* fresh = Enable(*Devmode());
  ASSERT_TRUE(old && fresh);
  // Bytes are placed straight into the buffer as if waiting to be sent. The literal is split
  // because a hex escape runs on through any hex digits, and E1 would be read as part of \x1B.
  old->channel.output.count = 3;
  std::memcpy(old->channel.output.bytes,
              "\x1B"
              "E1",
              3);
  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  EXPECT_EQ(fresh->channel.output.count, 3);
  EXPECT_EQ(std::memcmp(fresh->channel.output.bytes,
                        "\x1B"
                        "E1",
                        3),
            0);
  // The old buffer must be left empty, or the same bytes would be held by two contexts.
  EXPECT_EQ(old->channel.output.count, 0);
}

TEST_P(Kodo5e, AResetCopiesTheSoftFontsIntoTheNewContext) {
  PclPdev* old = Enable(*Devmode());
  PclPdev* fresh = Enable(*Devmode());
  ASSERT_TRUE(old && fresh);
  // One downloaded font whose arrays come from the old context's allocations.
  auto* slots = static_cast<pcl::SoftFontSlot*>(old->downloadedFonts);
  // The three arrays are a handle per glyph, one bit per code for what has been downloaded, and a
  // 16-bit entry per code.
  slots[0].glyphCount = 3;
  slots[0].glyphHandles = static_cast<uint32_t*>(pcl::ChainAllocate(old->allocations, 3 * sizeof(uint32_t)));
  slots[0].downloaded = static_cast<BYTE*>(pcl::ChainAllocate(old->allocations, pcl::kSoftFontCodes / 8));
  slots[0].codeOf = static_cast<int16_t*>(pcl::ChainAllocate(old->allocations, 2 * pcl::kSoftFontCodes));
  ASSERT_TRUE(slots[0].glyphHandles && slots[0].downloaded && slots[0].codeOf);
  const uint32_t handles[3] = {3, 5, 7};
  std::memcpy(slots[0].glyphHandles, handles, sizeof handles);
  std::memset(slots[0].downloaded, 0xA5, pcl::kSoftFontCodes / 8);
  // The last element is set, and later read back, so that a copy cut short would be noticed.
  slots[0].codeOf[65535] = 254;
  old->downloadedFontUsed = 1;

  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  // Done before the comparisons, because a reset that copied only the pointers would leave them
  // aimed at freed memory.
  Disable(old);  // frees the old context's allocations
  const auto* carried = static_cast<const pcl::SoftFontSlot*>(fresh->downloadedFonts);
  ASSERT_EQ(fresh->downloadedFontUsed, 1);
  EXPECT_EQ(std::memcmp(carried[0].glyphHandles, handles, sizeof handles), 0);
  EXPECT_EQ(carried[0].downloaded[pcl::kSoftFontCodes / 8 - 1], 0xA5);
  EXPECT_EQ(carried[0].codeOf[65535], 254);
  // Ends the new context within the test, so that releasing its own copies is exercised here as
  // well.
  Disable(fresh);
}

TEST_P(Kodoxl, AResetHandsOverTheStreamAndItsSoftFonts) {
  PclPdev* old = Enable(*Devmode());
  PclPdev* fresh = Enable(*Devmode());
  ASSERT_TRUE(old && fresh);
  SURFOBJ surface = SurfaceOf(old);
  // Starting the document is what creates the stream that the reset then has to move.
  ASSERT_TRUE(startDoc_(&surface, nullptr, 1));
  kodoxl::XlStream* stream = old->xlStream;
  ASSERT_NE(stream, nullptr);
  // One downloaded font, whose arrays its slot owns: they move to the new context.
  uint32_t handles[3] = {3, 5, 7};
  BYTE bits[3] = {1, 0, 1};
  auto* slots = static_cast<pcl::XlSoftFontSlot*>(old->downloadedFonts);
  ASSERT_TRUE(kodoxl::SetXlSoftFontGlyphs(slots[0], handles, 3));
  std::memcpy(slots[0].downloaded, bits, sizeof bits);
  // The address is kept to show that the array itself moves across, whereas the kodo5e test above
  // compares contents after a copy.
  const uint32_t* arrays = slots[0].glyphHandles;
  old->downloadedFontUsed = 1;
  // Differs from the 0x4000 that a fresh context starts with, so the carried value can be told
  // from the default.
  old->nextSoftFontId = 0x3FFF;

  ASSERT_TRUE(resetPdev_(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  // The stream and the arrays must survive this, as the new context now holds them.
  Disable(old);
  EXPECT_EQ(fresh->xlStream, stream);
  EXPECT_EQ(fresh->downloadedFontUsed, 1);
  EXPECT_EQ(fresh->nextSoftFontId, 0x3FFF);
  const auto* carried = static_cast<const pcl::XlSoftFontSlot*>(fresh->downloadedFonts);
  ASSERT_EQ(carried[0].glyphCount, 3u);
  EXPECT_EQ(carried[0].glyphHandles, arrays);
  EXPECT_EQ(std::memcmp(carried[0].glyphHandles, handles, sizeof handles), 0);
  EXPECT_EQ(std::memcmp(carried[0].downloaded, bits, sizeof bits), 0);
  // The job's end removes the carried font; with no printer to take it, the job fails, and the
  // stream and the font's arrays are still released.
  SURFOBJ freshSurface = SurfaceOf(fresh);
  // The carried pointer is read again afterwards: the slot array stays with the context, while the
  // stream and the arrays inside the slot are gone.
  EXPECT_FALSE(endDoc_(&freshSurface, 0));
  EXPECT_EQ(fresh->xlStream, nullptr);
  EXPECT_EQ(fresh->downloadedFontUsed, 0);
  EXPECT_EQ(carried[0].glyphHandles, nullptr);
}

}  // namespace
