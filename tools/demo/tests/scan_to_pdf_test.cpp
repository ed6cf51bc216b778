// Scanned pages saved as PDF through the scan-to-PDF program's encoder, judged by poppler's
// pdfinfo and pdfimages.
#include <gtest/gtest.h>

#include <QImage>

#include "demo/scan_to_pdf.h"
#include "pagecodec_testing/pdf_readers.h"
#include "platform/launcher.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;
using pagecodec_testing::Bitmap;

// A white page with a black bar across row `bar`, at `dpi`.
QImage Scan(int width, int height, int dpi, int bar) {
  QImage page(width, height, QImage::Format_Grayscale8);
  page.fill(Qt::white);
  for (int x = 0; x < width; ++x) page.scanLine(bar)[x] = 0;
  page.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
  page.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
  return page;
}

bool RowBlack(const Bitmap& bitmap, std::uint32_t y) {
  const std::size_t stride = (bitmap.width + 7) / 8;
  for (std::uint32_t x = 0; x < bitmap.width; ++x)
    if (!((bitmap.rows[y * stride + x / 8] >> (7 - x % 8)) & 1)) return false;
  return true;
}

TEST(ScanToPdf, EachPageIsOneImageOfItsSizeAtItsResolution) {
  const fs::path folder = platform_testing::CurrentRoot() / "pages",
                 output = platform_testing::CurrentRoot() / "scan.pdf";
  fs::create_directories(folder);
  ASSERT_EQ(demo::SaveScanAsPdf({Scan(400, 600, 200, 10), Scan(300, 300, 100, 250)}, output, folder), "");

  const auto sizes = pagecodec_testing::PdfPageSizes(output);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_DOUBLE_EQ(sizes[0].first, 144);  // 400 pixels at 200 dpi are 2 inches
  EXPECT_DOUBLE_EQ(sizes[0].second, 216);
  EXPECT_DOUBLE_EQ(sizes[1].first, 216);
  EXPECT_DOUBLE_EQ(sizes[1].second, 216);
  std::vector<std::string> extensions;
  const auto images = pagecodec_testing::PdfImages(output, &extensions);
  ASSERT_EQ(images.size(), 2u);
  const Bitmap first = pagecodec_testing::ReadPbm(images[0]), second = pagecodec_testing::ReadPbm(images[1]);
  EXPECT_EQ(first.width, 400u);
  EXPECT_EQ(first.height, 600u);
  EXPECT_TRUE(RowBlack(first, 10));
  EXPECT_FALSE(RowBlack(first, 11));
  EXPECT_TRUE(RowBlack(second, 250));
}

TEST(ScanToPdf, NoPagesOrAPageTooLargeWriteNothing) {
  const fs::path folder = platform_testing::CurrentRoot(), output = folder / "scan.pdf";
  EXPECT_EQ(demo::SaveScanAsPdf({}, output, folder), "there is no page");
  // Beyond A3 at 600 dpi either way.
  EXPECT_EQ(demo::SaveScanAsPdf({Scan(100, 100, 200, 1), Scan(9922, 10, 600, 1)}, output, folder),
            "the PDF encoder refused the pages");
  EXPECT_FALSE(fs::exists(output));
}

// The program on a whole A4 page at 600 dpi, one bit a pixel, as twainhost writes it: larger
// than an image reader allows by default.
TEST(ScanToPdf, TheProgramSavesAnA4PageAt600Dpi) {
  const fs::path page = platform_testing::CurrentRoot() / "page-1.bmp",
                 output = platform_testing::CurrentRoot() / "scan.pdf";
  QImage mono = Scan(4992, 7040, 600, 3000).convertToFormat(QImage::Format_Mono);
  ASSERT_TRUE(mono.save(QString::fromStdString(page.string()), "BMP"));
  platform::Process process =
      platform::StartProgram(platform_testing::BinaryFolder() / "scan_to_pdf", {output.string(), page.string()}, {});
  ASSERT_TRUE(process && process.Wait());
  EXPECT_EQ(process.ExitCode().value_or(-1), 0);
  const auto sizes = pagecodec_testing::PdfPageSizes(output);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].first, 599.04, 0.01);  // 4992 pixels at 600 dpi
  EXPECT_NEAR(sizes[0].second, 844.8, 0.01);
}

}  // namespace
