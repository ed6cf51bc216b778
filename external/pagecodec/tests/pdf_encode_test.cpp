// PDF_Encode judged by independent readers: qpdf checks the file, pdfimages hands back each
// page's image (a 1-bit page bit-equal to the picture its TIFF was made of, a colour page's JPEG
// byte-equal to the page file) and pdfinfo gives each page's size.
#include <gtest/gtest.h>
#include <malloc.h>
#include <atomic>
#include <functional>
#include <fstream>
#include <tiffio.h>

#include "pagecodec_testing/pdf_readers.h"
#include "pagecodec/pagecodec.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGECODEC_TEST_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

using namespace pagecodec_testing;
namespace fs = std::filesystem;

constexpr std::uint32_t kFileId = 0x2A;

// The most memory `run` holds at once beyond what was held before it, in bytes. Under
// AddressSanitizer its allocator hooks count the live heap (its quarantine keeps freed blocks
// resident, so the resident size says nothing there); elsewhere the rise of the resident
// high-water mark, freed memory returned to the system first.
#if PAGECODEC_TEST_ASAN
std::atomic<bool> counting{false};
std::atomic<long long> live{0}, peak{0};
void CountMalloc(const volatile void*, std::size_t size) {
  if (!counting) return;
  const long long now = live += static_cast<long long>(size);
  for (long long seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
}
void CountFree(const volatile void* block) {
  if (counting) live -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}
long long PeakRise(const std::function<void()>& run) {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree) != 0;
  EXPECT_TRUE(installed);
  live = peak = 0;
  counting = true;
  run();
  counting = false;
  return peak;
}
#else
long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  return 0;
}
long long PeakRise(const std::function<void()>& run) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
  const long long before = StatusBytes("VmRSS:");
  run();
  return StatusBytes("VmHWM:") - before;
}
#endif

struct PdfEncodeTest : ::testing::Test {
  fs::path folder = platform_testing::CurrentRoot() / "work.save";
  fs::path output = platform_testing::CurrentRoot() / "out folder" / "scan.pdf";
  PdfEncodeTest() {
    fs::create_directories(folder);
    fs::create_directories(output.parent_path());
  }
  int Encode(const PageImageInfo* pages, int first, int last, int mono) {
    const std::u16string out = platform::Utf8ToWide(output.string()), in = platform::Utf8ToWide(folder.string());
    return PDF_Encode(out.c_str(), pages, kFileId, first, last, mono, in.c_str());
  }
};

// Pages in every black-and-white coding the device uses, as the device writes them and as libtiff
// does, of odd widths, resolutions from the file or from the device.
TEST_F(PdfEncodeTest, MonoPagesAreTheirTiffsBitForBit) {
  using devicesim::PageCoding;
  struct Case {
    const char* name;
    std::function<void(const fs::path&, const Bitmap&)> write;
  };
  const auto device = [](PageCoding coding) {
    return [coding](const fs::path& path, const Bitmap& bitmap) { WriteDevicePage(path, bitmap, coding); };
  };
  const auto libtiff = [](int compression) {
    return [compression](const fs::path& path, const Bitmap& bitmap) { WriteTiff(path, bitmap, compression); };
  };
  const Case cases[] = {
      {"device T.4 MH", device(PageCoding::Mh)},       {"device T.4 MR", device(PageCoding::Mr)},
      {"device T.6", device(PageCoding::Mmr)},         {"device JBIG", device(PageCoding::Jbig)},
      {"libtiff T.4", libtiff(COMPRESSION_CCITTFAX3)}, {"libtiff T.6", libtiff(COMPRESSION_CCITTFAX4)},
      {"libtiff ISO JBIG", libtiff(COMPRESSION_JBIG)}};
  for (const Case& c : cases) {
    Bitmap pages[] = {TextLikeBitmap(200, 100, 1), TextLikeBitmap(203, 150, 2), TextLikeBitmap(64, 61, 3)};
    pages[0].xDpi = pages[0].yDpi = 200;  // 72 x 36 pt
    pages[1].xDpi = 300;                  // 48.72 x 72 pt
    pages[1].yDpi = 150;
    // pages[2] has no resolution of its own: the device's 600 x 300 dpi give 7.68 x 14.64 pt.
    PageImageInfo info[4] = {};
    info[3] = {64, 61, 600, 300};
    for (int i = 0; i < 3; ++i) c.write(folder / PageName(kFileId, i + 1, "tif"), pages[i]);

    ASSERT_EQ(Encode(info, 1, 3, 1), 3) << c.name;
    EXPECT_EQ(RunTool({"qpdf", "--check", output.string()}), 0) << c.name;
    std::vector<std::string> extensions;
    const auto images = PdfImages(output, &extensions);
    ASSERT_EQ(images.size(), 3u) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(extensions[i], ".pbm") << c.name;
      Bitmap expected = pages[i];
      expected.xDpi = expected.yDpi = 0;
      EXPECT_TRUE(ReadPbm(images[i]) == expected) << c.name << " page " << i + 1;
    }
    const std::vector<std::pair<double, double>> expected = {{72, 36}, {48.72, 72}, {7.68, 14.64}};
    const auto sizes = PdfPageSizes(output);
    ASSERT_EQ(sizes.size(), 3u) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(sizes[i].first, expected[i].first, 0.01) << c.name << " page " << i + 1;
      EXPECT_NEAR(sizes[i].second, expected[i].second, 0.01) << c.name << " page " << i + 1;
    }
  }
}

// A T.6 page goes into the PDF as its file codes it: pdfimages -ccitt hands back the strip libtiff
// reads from the file byte for byte, and ghostscript renders the page as the picture it was made of,
// whether the file's 0 bits are white (libtiff's and the device's pages) or black.
TEST_F(PdfEncodeTest, T6PagesKeepTheirCodedStrip) {
  Bitmap pages[] = {TextLikeBitmap(200, 100, 7), TextLikeBitmap(203, 150, 8), TextLikeBitmap(208, 60, 9)};
  for (Bitmap& page : pages) page.xDpi = page.yDpi = 200;
  WriteTiff(folder / PageName(kFileId, 1, "tif"), pages[0], COMPRESSION_CCITTFAX4);
  WriteDevicePage(folder / PageName(kFileId, 2, "tif"), pages[1], devicesim::PageCoding::Mmr);
  {
    TIFF* tiff = TIFFOpen((folder / PageName(kFileId, 3, "tif")).c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, pages[2].width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, pages[2].height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, pages[2].height);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 200.0f);
    std::vector<std::uint8_t> rows = pages[2].rows;
    for (auto& byte : rows) byte = static_cast<std::uint8_t>(~byte);
    TIFFWriteEncodedStrip(tiff, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    TIFFClose(tiff);
  }

  ASSERT_EQ(Encode(nullptr, 1, 3, 1), 3);
  EXPECT_EQ(RunTool({"qpdf", "--check", output.string()}), 0);
  const fs::path raw = platform_testing::CurrentRoot() / "raw";
  fs::create_directories(raw);
  ASSERT_EQ(RunTool({"pdfimages", "-ccitt", output.string(), (raw / "img").string()}), 0);
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img-%03d.ccitt", i);
    std::string strip;
    TIFF* tiff = TIFFOpen((folder / PageName(kFileId, i + 1, "tif")).c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    strip.resize(static_cast<std::size_t>(TIFFGetStrileByteCount(tiff, 0)));
    TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
    EXPECT_TRUE(ReadFile(raw / name) == strip) << "page " << i + 1;

    const fs::path rendered = platform_testing::CurrentRoot() / ("page" + std::to_string(i + 1));
    const std::string number = std::to_string(i + 1);
    ASSERT_EQ(
        RunTool({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pbmraw", "-r200", "-dFirstPage=" + number,
                 "-dLastPage=" + number, "-sOutputFile=" + rendered.string() + ".pbm", output.string()}),
        0);
    Bitmap expected = pages[i];
    expected.xDpi = expected.yDpi = 0;
    EXPECT_TRUE(ReadPbm(ReadFile(rendered.string() + ".pbm")) == expected) << "page " << i + 1;
  }
}

TEST_F(PdfEncodeTest, ColourPagesEmbedTheirJpegUnchanged) {
  const std::string jpegs[] = {MakeJpeg(150, 100, 150, 1), MakeJpeg(90, 60, 0, 2), MakeJpeg(40, 30, 100, 3)};
  for (int i = 0; i < 3; ++i) WriteFile(folder / PageName(kFileId, i + 2, "jpg"), jpegs[i]);
  // Page 3 has no density in its file; the device's 300 dpi count for it, and for page 4 over
  // the file's 100.
  PageImageInfo info[5] = {};
  info[3] = {90, 60, 300, 300};
  info[4] = {40, 30, 200, 400};

  ASSERT_EQ(Encode(info, 2, 4, 0), 3);
  EXPECT_EQ(RunTool({"qpdf", "--check", output.string()}), 0);
  std::vector<std::string> extensions;
  const auto images = PdfImages(output, &extensions);
  ASSERT_EQ(images.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(extensions[i], ".jpg");
    EXPECT_TRUE(images[i] == jpegs[i]) << "page " << i + 2;
  }
  const std::vector<std::pair<double, double>> expected = {{72, 48}, {21.6, 14.4}, {14.4, 5.4}};
  const auto sizes = PdfPageSizes(output);
  ASSERT_EQ(sizes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sizes[i].first, expected[i].first, 0.01) << "page " << i + 2;
    EXPECT_NEAR(sizes[i].second, expected[i].second, 0.01) << "page " << i + 2;
  }
}

// Every refusal fails with its last error, keeps the file that was at the path and leaves no
// sibling behind.
TEST_F(PdfEncodeTest, RefusedPagesKeepTheOldFile) {
  Bitmap good = TextLikeBitmap(80, 40, 4);
  good.xDpi = good.yDpi = 200;
  const std::string tiff = [&] {
    WriteTiff(folder / "good.tif", good, COMPRESSION_CCITTFAX4);
    return ReadFile(folder / "good.tif");
  }();
  Bitmap noDpi = good;
  noDpi.xDpi = noDpi.yDpi = 0;
  Bitmap tooWide = TextLikeBitmap(PAGECODEC_MAX_LONG_SIDE + 1, 8, 5);
  tooWide.xDpi = tooWide.yDpi = 600;
  Bitmap a3 = TextLikeBitmap(PAGECODEC_MAX_LONG_SIDE, 600, 5);  // the long side at its limit
  a3.xDpi = a3.yDpi = 600;
  const std::string jpeg = MakeJpeg(32, 32, 100, 6);

  struct Case {
    const char* name;
    int mono;
    std::function<void()> page2;  // writes page 2 (page 1 is always a good page)
    int result;
    DWORD lastError;
  };
  const Case cases[] = {
      {"missing page", 1, [] {}, PAGECODEC_PDF_FAILED, ERROR_FILE_NOT_FOUND},
      {"truncated TIFF", 1, [&] { WriteFile(folder / PageName(kFileId, 2, "tif"), tiff.substr(0, tiff.size() / 2)); },
       PAGECODEC_PDF_FAILED, ERROR_INVALID_DATA},
      {"no resolution anywhere", 1,
       [&] { WriteTiff(folder / PageName(kFileId, 2, "tif"), noDpi, COMPRESSION_CCITTFAX4); }, PAGECODEC_PDF_FAILED,
       ERROR_INVALID_DATA},
      {"above A3 at 600 dpi", 1,
       [&] { WriteTiff(folder / PageName(kFileId, 2, "tif"), tooWide, COMPRESSION_CCITTFAX4); }, PAGECODEC_PDF_FAILED,
       ERROR_INVALID_DATA},
      {"A3 at 600 dpi", 1, [&] { WriteTiff(folder / PageName(kFileId, 2, "tif"), a3, COMPRESSION_CCITTFAX4); }, 2,
       ERROR_SUCCESS},
      {"truncated JPEG", 0, [&] { WriteFile(folder / PageName(kFileId, 2, "jpg"), jpeg.substr(0, jpeg.size() - 10)); },
       PAGECODEC_PDF_FAILED, ERROR_INVALID_DATA},
      {"TIFF named as JPEG", 0, [&] { WriteFile(folder / PageName(kFileId, 2, "jpg"), tiff); }, PAGECODEC_PDF_FAILED,
       ERROR_INVALID_DATA},
      {"JPEG named as TIFF", 1, [&] { WriteFile(folder / PageName(kFileId, 2, "tif"), jpeg); }, PAGECODEC_PDF_FAILED,
       ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteFile(folder / PageName(kFileId, 1, "tif"), tiff);
    WriteFile(folder / PageName(kFileId, 1, "jpg"), jpeg);
    c.page2();
    WriteFile(output, "the old file");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Encode(nullptr, 1, 2, c.mono), c.result) << c.name;
    EXPECT_EQ(GetLastError(), c.lastError) << c.name;
    if (c.result < 0) {
      EXPECT_EQ(ReadFile(output), "the old file") << c.name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), 1) << c.name;
  }
}

// An 80-page document of A4 pages at 600 dpi is written within the memory of a few decoded pages:
// a page is dropped once it is in the file, and the file is not gathered in memory first.
TEST_F(PdfEncodeTest, LongDocumentsStayWithinAFewPagesOfMemory) {
  constexpr int kPages = 80;
  Bitmap page = TextLikeBitmap(4960, 7016, 12);
  page.xDpi = page.yDpi = 600;
  WriteTiff(folder / PageName(kFileId, 1, "tif"), page, COMPRESSION_CCITTFAX4);
  for (int number = 2; number <= kPages; ++number)
    fs::copy_file(folder / PageName(kFileId, 1, "tif"), folder / PageName(kFileId, number, "tif"));
  const long long pageBytes = static_cast<long long>(page.rows.size());
  const long long pageFileBytes = static_cast<long long>(fs::file_size(folder / PageName(kFileId, 1, "tif")));
  page = {};

  int written = 0;
  const long long rise = PeakRise([&] { written = Encode(nullptr, 1, kPages, 1); });
  ASSERT_EQ(written, kPages);
  EXPECT_LT(rise, 3 * pageBytes) << "a decoded page is " << pageBytes << " bytes, its file " << pageFileBytes;
  EXPECT_EQ(RunTool({"qpdf", "--check", output.string()}), 0);
}

TEST_F(PdfEncodeTest, RefusesMissingArguments) {
  const std::u16string out = platform::Utf8ToWide(output.string()), in = platform::Utf8ToWide(folder.string());
  struct Case {
    const WCHAR* output;
    int first, last;
    const WCHAR* folder;
  };
  for (const Case c :
       {Case{nullptr, 1, 1, in.c_str()}, Case{u"", 1, 1, in.c_str()}, Case{out.c_str(), 0, 1, in.c_str()},
        Case{out.c_str(), 2, 1, in.c_str()}, Case{out.c_str(), 1, 1, nullptr}}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(PDF_Encode(c.output, nullptr, kFileId, c.first, c.last, 1, c.folder), PAGECODEC_PDF_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiTiffEncode(c.output, kFileId, c.first, c.last, c.folder), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
