/*
 * Turns scanned pages into one PDF in two stages. Each page is first reduced to one bit a pixel
 * and written as a numbered TIFF into the page folder; then the encoder is opened on the output
 * path, pointed at that folder and run over the page table. The result is an empty string on
 * success, otherwise the reason for the failure.
 */
#include "demo/scan_to_pdf.h"

#include <cmath>
#include <cstdio>

#include "devicesim/page_maker.h"
#include "pagemill/convertor.h"
#include "platform/atomic_file.h"

namespace demo {
namespace {

constexpr DWORD kFileId = 1;

// The page as the device's page maker takes it: 1 = white, black where darker than half.
devicesim::PageImage ToPageImage(const QImage& page) {
  const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
  devicesim::PageImage image;
  image.width = static_cast<std::uint32_t>(grey.width());
  image.height = static_cast<std::uint32_t>(grey.height());
  // Every pixel starts black, so the loop only sets the white ones: x = 10 sets 0x20 in the row's
  // byte 1.
  image.rows.assign(image.Stride() * image.height, 0);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x)
      if (row[x] >= 128) image.rows[y * image.Stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  return image;
}

// Rounds because QImage keeps whole dots per metre: 200 dpi is stored as 7874, which gives
// 199.9996 and would truncate to 199.
DWORD Dpi(int dotsPerMetre) { return static_cast<DWORD>(std::lround(dotsPerMetre * 0.0254)); }

}  // namespace

std::string SaveScanAsPdf(const std::vector<QImage>& pages, const std::filesystem::path& output,
                          const std::filesystem::path& pageFolder) {
  if (pages.empty()) return "there is no page";
  // Entry 0 stays zeroed; page numbers start at 1 here and in the file names.
  std::vector<PageImageInfo> infos(pages.size() + 1, PageImageInfo{});
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const QImage& page = pages[i];
    PageImageInfo& info = infos[i + 1];
    info = {static_cast<DWORD>(page.width()), static_cast<DWORD>(page.height()), Dpi(page.dotsPerMeterX()),
            Dpi(page.dotsPerMeterY())};
    devicesim::TiffPageOptions options;
    options.xResolution = static_cast<float>(info.XRESOLUTION);
    options.yResolution = static_cast<float>(info.YRESOLUTION);
    char name[32];
    // The first page becomes 00000001_1.tif.
    std::snprintf(name, sizeof name, "%08X_%zu.tif", kFileId, i + 1);
    if (const std::error_code error =
            platform::WriteFileAtomically(pageFolder / name, devicesim::MakeTiffPage(ToPageImage(page), options)))
      return "cannot write " + (pageFolder / name).string() + ": " + error.message();
  }
  pagemill::CMonoPdfConvertor pdf;
  if (pdf.Open(output.parent_path(), output.filename().string()) != 0)
    return "the scan-to-PDF program's PDF encoder cannot be loaded";
  pdf.SetDestinationFolder(pageFolder);
  pdf.SetOptions(1, static_cast<int>(pages.size()));
  const HRESULT result = pdf.Convert(infos.data(), kFileId);
  pdf.Close();
  return result == 0 ? "" : "the PDF encoder refused the pages";
}

}  // namespace demo
