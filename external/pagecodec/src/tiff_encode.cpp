// MultiTiffEncode: the black-and-white pages of a scan box document as one multi-page TIFF file.
#include <algorithm>
#include <string>

#include "export_guard.h"
#include "memory_tiff.h"
#include "page_reader.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace pagecodec {
namespace {

// Appends `page` as page `index` of `count` (T.6, 1 = black, its own resolution).
void WritePage(MemoryTiff& out, const MonoPage& page, Resolution resolution, int index, int count) {
  // Every tag is set afresh for each page, because TIFFWriteDirectory at the end closes this
  // page's directory and starts an empty one.
  TIFF* tiff = out.Tiff();
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  // With MINISWHITE a 0 bit is white, so the page's rows go in without being inverted.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  // Makes the page a single strip, so the T.6 coding runs unbroken from the first row to the last.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolution.x));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolution.y));
  TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
  // The page must come with decoded rows: one whose T.6 strip was kept instead has no rows to
  // copy.
  std::vector<std::uint8_t> row(page.RowBytes());
  for (std::uint32_t y = 0; y < page.height; ++y) {
    // libtiff may code in place, so each row goes through a copy.
    std::copy_n(page.rows.begin() + y * row.size(), row.size(), row.begin());
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) throw OutputError("libtiff refused a row: " + out.Errors());
  }
  if (!TIFFWriteDirectory(tiff) || out.Failed()) throw OutputError("libtiff refused the page: " + out.Errors());
}

}  // namespace
}  // namespace pagecodec

// Codes the pages one after another into a TIFF held in memory and answers how many it wrote. The
// output path is touched only after the last page, so a page that throws leaves no half-written
// file there.
SUITE_EXPORT int MultiTiffEncode(const WCHAR* outputPath, DWORD fileId, int firstPage, int lastPage,
                                 const WCHAR* pageFolder) {
  using namespace pagecodec;
  return RunGuarded(0, [&] {
    CheckArguments(outputPath, firstPage, lastPage, pageFolder);
    const std::u16string folder(pageFolder);
    // Both ends count: pages 3 to 5 make 3.
    const int count = lastPage - firstPage + 1;
    MemoryTiff out({}, "w");
    if (out.Tiff() == nullptr) throw OutputError("libtiff could not start the file");
    for (int number = firstPage; number <= lastPage; ++number) {
      const MonoPage page = ReadMonoPage(LoadPageFile(folder, fileId, number, "tif"));
      // The page index starts at 0 whatever firstPage is: pages 3 to 5 are stored as 0, 1 and 2 of
      // 3.
      WritePage(out, page, PageResolution(nullptr, number, page.resolution), number - firstPage, count);
    }
    if (const std::error_code error = platform::WriteFileAtomically(platform::WideToUtf8(outputPath), out.Finish()))
      throw OutputError("the TIFF could not be written: " + error.message());
    return count;
  });
}
