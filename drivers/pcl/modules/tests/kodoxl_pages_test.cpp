// Page scripts printed through the host to a kodoxl queue on the device simulator: what the device
// received, listed by the independent reader, equals the golden listing a person checked
// (tests/goldens/<name>.txt; KODOXL_WRITE_GOLDENS=1 writes them anew for review).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "devicesim/page_image.h"
#include "pclcommon/settings.h"
#include "pclread/job_reader.h"
#include "pclread/read_error.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "raster_testing/raster_queue.h"

namespace {

using pcl::PclDevmode;

const std::u16string kQueue = u"PCL XL Queue";

class KodoxlPages : public raster_testing::DriverQueueTest {
 protected:
  KodoxlPages() : DriverQueueTest(kQueue, {"kodo5e.ini", "kodoxl.ini"}) {}

  void SetUp() override {
    DriverQueueTest::SetUp();
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL XL Driver", u"kodoxl", u"kodoxl.ini", u"pclui.dll"))
        << GetLastError();
    printer_ = platform_testing::AddPrintQueue(kQueue, u"IP_127.0.0.1", u"PCL XL Driver");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // A4 portrait at 600 dpi, one-sided, with the caller's changes as the queue's default.
  void StoreSettings(void (*change)(PclDevmode&)) {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    devmode->duplexMode = 1;
    if (change != nullptr) change(*devmode);
    StoreDefaultDevmode(&devmode->pub, u"PCL XL Driver");
  }

  // The queue's printer data say a duplex unit is installed (a booklet needs one).
  void InstallDuplexUnit() {
    pcl::PclPrinterData data{};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterData", &type, reinterpret_cast<LPBYTE>(&data), sizeof data, &needed),
              0u);
    data.duplexUnit = 1;
    ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, reinterpret_cast<LPBYTE>(&data), sizeof data), 0u);
  }

  // Prints the script and compares the job's listing with the golden one.
  void ExpectGolden(const std::string& name, const std::string& script) {
    Print(script);
    const std::string bytes = RawJob(++jobs_);
    std::string listing;
    try {
      for (const std::string& line :
           pclread::ReadJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).lines)
        listing += line + "\n";
    } catch (const pclread::ReadError& error) {
      ADD_FAILURE() << name << ": " << error.what();
      return;
    }
    const std::filesystem::path golden = std::filesystem::path(KODOXL_GOLDENS) / (name + ".txt");
    if (std::getenv("KODOXL_WRITE_GOLDENS") != nullptr) {
      std::ofstream(golden, std::ios::binary | std::ios::trunc) << listing;
      return;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) ADD_FAILURE() << golden << " is missing";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(listing, expected.str()) << name;
  }

  std::size_t jobs_ = 0;
};

// A 64 x 32 picture in the test's folder: a checkerboard of 8-pixel squares over white.
void WritePicture() {
  devicesim::PageImage picture;
  picture.width = 64;
  picture.height = 32;
  picture.rows.assign(picture.Stride() * picture.height, 0xFF);
  for (std::uint32_t y = 0; y < 16; ++y) picture.rows[y * picture.Stride() + (y / 8) % 2] = 0x00;
  devicesim::WritePng(picture, platform_testing::CurrentRoot() / "checks.png");
}

constexpr char kShapes[] =
    "pen solid 3 000000\nbrush solid FF0000\nrect 100 100 700 500\n"
    "brush hatch 4 000000\nfillrect 800 100 1400 500\n"
    "pen solid 1 0000FF\nbrush null\npolygon stroke 800 600 1400 600 1100 1000\n"
    "brush solid 808080\nfillmode winding\npolygon both 100 1100 700 1100 400 1500\n"
    "brush hatch 2 00FF00\npatblt 800 1100 600 400 F0\npatblt 800 1600 600 400 55\npatblt 800 1600 600 400 AA\n"
    "clip 100 1600 500 2000\nbrush solid 000000\nfillrect 0 1500 700 2100\nclip none\n"
    "moveto 100 2200\nlineto 1400 2300\n";

TEST_F(KodoxlPages, ShapesHatchesPatternsAndImages) {
  StoreSettings(nullptr);
  WritePicture();
  ExpectGolden("shapes", std::string("document shapes\npage\n") + kShapes +
                             "image 100 2400 640 320 checks.png\nendpage\nenddoc\n");
}

// The same drawing in bands of 1100 lines: images and strokes land in the band's place.
TEST_F(KodoxlPages, BandedPage) {
  StoreSettings([](PclDevmode& d) { d.banding = 1; });
  WritePicture();
  ExpectGolden("banded", std::string("document banded\npage\n") + kShapes +
                             "image 100 2400 640 320 checks.png\nendpage\nenddoc\n");
}

// Two pages a sheet with separator lines; a booklet; three pages in reverse order.
TEST_F(KodoxlPages, NupBookletAndReverseOrder) {
  const std::string pages =
      "page\nbrush solid 000000\nfillrect 100 100 400 400\nendpage\n"
      "page\nbrush hatch 1 000000\nfillrect 100 100 400 400\nendpage\n"
      "page\nbrush solid C0C0C0\nfillrect 100 100 400 400\nendpage\nenddoc\n";
  StoreSettings([](PclDevmode& d) {
    d.pagesPerSheet = 2;
    d.pageOrder = 1;
    d.pageBorder = 1;
  });
  ExpectGolden("two_up", "document two_up\n" + pages);
  InstallDuplexUnit();
  StoreSettings([](PclDevmode& d) {
    d.pagesPerSheet = 2;
    d.pageOrder = 1;
    d.bookletPrint = 1;
    d.bookletPaperCode = 8;
  });
  ExpectGolden("booklet", "document booklet\n" + pages);
  StoreSettings([](PclDevmode& d) { d.reverseOrder = 1; });
  ExpectGolden("reverse", "document reverse\n" + pages);
}

// Text in a resident face, in TrueType faces downloaded as outlines (one in colour), as glyph
// images when device fonts are off, and as outlines again when such a page is scaled 2-up.
TEST_F(KodoxlPages, TextInResidentAndTrueTypeFaces) {
  const std::string text =
      "page\nfont \"CG Times\" -100\ntext 100 100 Hello\n"
      "font \"DejaVu Sans\" -100\ntext 100 300 Hello\n"
      "textcolor FF0000\nfont \"DejaVu Sans\" -100 bold\ntext 100 500 Hi!\nendpage\nenddoc\n";
  StoreSettings(nullptr);
  ExpectGolden("text", "document text\n" + text);
  StoreSettings([](PclDevmode& d) { d.noDeviceFonts = 3; });
  ExpectGolden("text_images", "document text_images\n" + text);
  StoreSettings([](PclDevmode& d) {
    d.noDeviceFonts = 3;
    d.pagesPerSheet = 2;
    d.pageOrder = 1;
  });
  ExpectGolden("text_two_up", "document text_two_up\n" + text);
}

}  // namespace
