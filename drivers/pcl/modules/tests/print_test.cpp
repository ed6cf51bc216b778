// The drivers on a queue of the device simulator, printing through the graphics engine's host and
// the spooler as an application does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "job_folders.h"
#include "pclcommon/resident_fonts.h"
#include "pclcommon/settings.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi/printer_gdi.h"
#include "raster_testing/raster_queue.h"

// FreeType reads the free fonts the resident faces were measured from, apart from the drivers.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

namespace {

using pcl::PclDevmode;
using pclmodule_testing::JobFolders;

const std::u16string kPclQueue = u"PCL Queue";

struct Driver {
  const char* name;
  ULONG a4Width, a4Height;  // printable A4 portrait at 600 dpi
};
constexpr Driver kDrivers[] = {{"kodo5e", 4676, 6730}, {"kodoxl", 4760, 6814}};

class PclPrint : public raster_testing::DriverQueueTest, public ::testing::WithParamInterface<Driver> {
 protected:
  PclPrint() : DriverQueueTest(kPclQueue, {"kodo5e.ini", "kodoxl.ini"}) {}

  void SetUp() override {
    DriverQueueTest::SetUp();
    // The driver named without extension, as its installation names it.
    const std::u16string module = platform::Utf8ToWide(GetParam().name);
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL Driver", module, module + u".ini", u"pclui.dll"))
        << GetLastError();
    printer_ = platform_testing::AddPrintQueue(kPclQueue, u"IP_127.0.0.1", u"PCL Driver");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // A4 at 600 dpi.
  static std::unique_ptr<PclDevmode> Devmode() {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    return devmode;
  }

  // Waits until the spooler has sent every job of the queue.
  void WaitForEmptyQueue() {
    for (int i = 0; i < 300; ++i) {
      DWORD needed = 0, count = 0;
      EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
      if (count == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the queue still holds jobs";
  }

  // What reached the device, all jobs together.
  std::string Received() {
    std::string bytes;
    for (const auto& job : Sim().Raw().Jobs()) bytes += job.bytes;
    return bytes;
  }
};

TEST_P(PclPrint, ANewQueueHasTheDriversDefaultsAndPrinterData) {
  DWORD type = 0, size = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterDataSize", &type, reinterpret_cast<LPBYTE>(&size), 4, &needed), 0u);
  EXPECT_EQ(size, 1080u);
  std::vector<BYTE> data(2000, 0xFF);
  ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterData", &type, data.data(), DWORD(data.size()), &needed), 0u);
  ASSERT_EQ(needed, 1080u);
  // No optional unit or source: the duplex unit (316) and the finisher (1000) are not there.
  for (const std::size_t at : {316u, 1000u, 1004u, 1064u, 1076u}) EXPECT_EQ(data[at], 0) << at;

  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, record.data(), needed, &needed));
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(record.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmSize, 220);
  EXPECT_EQ(devmode->dmDriverExtra, 5788);
  EXPECT_EQ(devmode->dmPrintQuality, 600);
  uint32_t signature = 0;
  std::memcpy(&signature, reinterpret_cast<const BYTE*>(devmode) + 220, 4);
  EXPECT_EQ(signature, 0x56495250u);
}

TEST_P(PclPrint, AnEmptyDocumentSendsNothing) {
  auto devmode = Devmode();
  {
    platform::gdi::PrinterDc dc(kPclQueue, &devmode->pub);
    EXPECT_EQ(ULONG(dc.DeviceCaps(platform::gdi::HORZRES)), GetParam().a4Width);
    EXPECT_EQ(ULONG(dc.DeviceCaps(platform::gdi::VERTRES)), GetParam().a4Height);
    dc.StartDoc(u"empty");
    dc.EndDoc();
  }
  WaitForEmptyQueue();
  EXPECT_EQ(Received(), "");
}

// A job in reverse order whose settings change before it ends: the new device context takes the
// job, the old one ends, and the job ends whole (the address checker watches the handover).
TEST_P(PclPrint, SettingsChangedMidJobCarryTheJobOn) {
  auto devmode = Devmode();
  devmode->reverseOrder = 1;
  auto letter = Devmode();
  letter->reverseOrder = 1;
  letter->pub.dmPaperSize = 1;
  {
    platform::gdi::PrinterDc dc(kPclQueue, &devmode->pub);
    dc.StartDoc(u"reset");
    EXPECT_EQ(JobFolders(), 1u);
    dc.Reset(letter->pub);
    EXPECT_EQ(JobFolders(), 1u);
    dc.EndDoc();
  }
  EXPECT_EQ(JobFolders(), 0u);
  WaitForEmptyQueue();
  EXPECT_EQ(Received(), "");
}

// What a font file says of its em, cell and advances (in its own units).
struct FontFile {
  int em = 0, winAscent = 0, winDescent = 0;
  std::vector<int> advances;  // of the characters asked for
};
FontFile ReadFontFile(const char* path, std::u16string_view text) {
  FontFile file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return file;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    file.em = face->units_per_EM;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      file.winAscent = os2->usWinAscent;
      file.winDescent = os2->usWinDescent;
    }
    for (char16_t c : text) {
      FT_Fixed advance = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
      file.advances.push_back(int(advance));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return file;
}

LOGFONTW LogFont(std::u16string_view face, LONG emPixels) {
  LOGFONTW lf{};
  lf.lfHeight = -emPixels;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

// Resident faces picked by name on a printer DC of the queue are the driver's device fonts,
// measured as the font files they were made from say: at an em of as many pixels as the file's
// em has units, each advance and the cell are the file's own numbers.
TEST_P(PclPrint, AResidentFaceIsADeviceFontMeasuredByItsMetrics) {
  const struct {
    const char16_t* face;
    const char* file;
    bool fixed;
  } cases[] = {
      {u"CG Times", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", false},
      {u"Letter Gothic", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true},
  };
  auto devmode = Devmode();
  HDC dc = CreateDCW(nullptr, kPclQueue.c_str(), nullptr, &devmode->pub);
  ASSERT_NE(dc, nullptr) << GetLastError();
  const std::u16string text = u"Hello, World";
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.face));
    const FontFile file = ReadFontFile(c.file, text);
    ASSERT_GT(file.em, 0);
    const LOGFONTW lf = LogFont(c.face, file.em);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    FONTOBJ* realized = platform::gdi::SelectedFontObject(dc);
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->flFontType & FO_TYPE_DEVICE, FO_TYPE_DEVICE);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmAscent, file.winAscent);
    EXPECT_EQ(tm.tmDescent, file.winDescent);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_DEVICE, TMPF_DEVICE);
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed);  // the bit set means variable
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), INT(text.size()), &extent));
    int sum = 0;
    for (int advance : file.advances) sum += advance;
    EXPECT_EQ(extent.cx, sum);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
}

// Courier advances 0.6 em; the driver answers a realization's glyph and device metrics.
TEST_P(PclPrint, TheDriverAnswersTheGlyphAndDeviceMetricsOfARealizedResidentFont) {
  auto devmode = Devmode();
  HDC dc = CreateDCW(nullptr, kPclQueue.c_str(), nullptr, &devmode->pub);
  ASSERT_NE(dc, nullptr) << GetLastError();
  const LOGFONTW lf = LogFont(u"Courier", 100);
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(dc, font);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &extent));
  EXPECT_EQ(extent.cx, 300);
  FONTOBJ* realized = platform::gdi::SelectedFontObject(dc);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->iFace, 28u);

  // The module's entries on a context of its own, asked about the engine's realization.
  platform::Library library = platform::Library::LoadFrom(platform_testing::BinaryFolder(), GetParam().name);
  ASSERT_TRUE(library);
  DRVENABLEDATA data{};
  ASSERT_TRUE(library.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));
  GDIINFO caps{};
  DEVINFO devInfo{};
  DHPDEV pdev = library.Bind<PFN_DrvEnablePDEV>("DrvEnablePDEV")(&devmode->pub, nullptr, 0, nullptr, sizeof caps,
                                                                 reinterpret_cast<ULONG*>(&caps), sizeof devInfo,
                                                                 &devInfo, nullptr, nullptr, nullptr);
  ASSERT_NE(pdev, nullptr);
  ULONG_PTR id = 0;
  ASSERT_NE(library.Bind<PFN_DrvQueryFont>("DrvQueryFont")(pdev, 0, 28, &id), nullptr);
  auto queryData = library.Bind<PFN_DrvQueryFontData>("DrvQueryFontData");
  GLYPHDATA glyph{};
  EXPECT_EQ(queryData(pdev, realized, QFD_GLYPHANDBITMAP, 'H', &glyph, nullptr, 0), 0);
  EXPECT_EQ(glyph.fxD, 60 * 16);
  EXPECT_EQ(glyph.hg, HGLYPH('H'));
  EXPECT_EQ(glyph.ptqD.x >> 32, 60 * 16);
  BYTE image[64];
  EXPECT_EQ(queryData(pdev, realized, QFD_GLYPHANDBITMAP, 'H', &glyph, image, sizeof image), FD_ERROR);
  EXPECT_EQ(queryData(pdev, realized, pcl::QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  EXPECT_EQ(queryData(pdev, realized, pcl::QFD_MAXEXTENTS, 0, &glyph, nullptr, 0), FD_ERROR);
  EXPECT_EQ(queryData(pdev, realized, 7, 0, nullptr, nullptr, 0), FD_ERROR);
  pcl::FD_DEVICEMETRICS metrics{};
  ASSERT_EQ(queryData(pdev, realized, pcl::QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics), 124);
  EXPECT_FLOAT_EQ(metrics.pteBase.x, 1);
  EXPECT_FLOAT_EQ(metrics.pteBase.y, 0);
  EXPECT_FLOAT_EQ(metrics.pteSide.y, -1);
  EXPECT_EQ(metrics.cxMax, realized->cxMax);
  EXPECT_EQ(metrics.lD, LONG(realized->cxMax));  // fixed pitch
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);
  library.Bind<PFN_DrvDisablePDEV>("DrvDisablePDEV")(pdev);
  library.Bind<PFN_DrvDisableDriver>("DrvDisableDriver")();
  DeleteDC(dc);
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Pcl, PclPrint, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
