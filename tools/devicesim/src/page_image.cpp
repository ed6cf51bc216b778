/*
 * Converts between coded fax pages and PageImage, whose packed 1-bit rows hold 1 for white.
 * Decoding runs through libtiff on a MemoryTiff and ends in ReadPage, for bare T.6 data as well as
 * for whole TIFF files. Bare data is first wrapped as a TIFF, and the decoded page is then coded
 * again and compared with the input. Coding and decoding failures raise PageDecodeError, while
 * WritePng raises std::runtime_error.
 */
#include "devicesim/page_image.h"

#include "memory_tiff.h"

#include <png.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace devicesim {
namespace {

// Takes 64-bit sizes so that the product of two 32-bit values cannot wrap. It has to run before
// the rows are allocated: 1728 x 2332 needs 216 * 2332 = 503712 bytes.
void CheckSize(std::uint64_t width, std::uint64_t height, const PageLimits& limits) {
  if (width == 0 || height == 0) throw PageDecodeError("page without pixels");
  if ((width + 7) / 8 * height > limits.maxPageBytes)
    throw PageDecodeError("page of " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
}

// Reads the current directory's 1-bit image row by row.
PageImage ReadPage(TIFF* tiff, MemoryTiff& memory, const PageLimits& limits) {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
  // A tag that is absent leaves the initial value in place: a size of 0 is refused by CheckSize,
  // and a missing photometric counts as white-is-zero.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (bits != 1 || samples != 1) throw PageDecodeError("page is not 1 bit per pixel");
  if (TIFFIsTiled(tiff)) throw PageDecodeError("tiled pages are not accepted");
  CheckSize(width, height, limits);
  PageImage page;
  page.width = width;
  page.height = height;
  const std::size_t stride = page.Stride();
  // TIFFReadScanline fills as many bytes as libtiff's own row size, so a size other than the
  // stride would write past a row or leave part of it unset.
  if (static_cast<std::size_t>(TIFFScanlineSize64(tiff)) != stride) throw PageDecodeError("unexpected row size");
  page.rows.resize(stride * height);
  const bool invert = photometric != PHOTOMETRIC_MINISBLACK;  // white-is-zero: turn into 1 = white
  // Drops warnings raised while opening and reading tags, so that only those from the rows below
  // count.
  memory.TakeWarning();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = page.rows.data() + y * stride;
    if (TIFFReadScanline(tiff, row, y, 0) != 1)
      throw PageDecodeError("row " + std::to_string(y) + ": " + memory.Error());
    // libtiff can warn about a damaged row and still return 1, so the return value alone is not
    // enough.
    if (const std::string warning = memory.TakeWarning(); !warning.empty())
      throw PageDecodeError("row " + std::to_string(y) + ": " + warning);
    if (invert)
      for (std::size_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
  }
  return page;
}

// The fields of a one-strip T.6 page, white-is-zero.
bool SetMmrFields(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
         TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
         TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
         TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
         TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
}

}  // namespace

// Width and height come from the caller because T.6 data does not carry them. The data must match
// byte for byte what EncodeMmrPage makes of the decoded page, so another valid coding of the same
// rows is refused too.
PageImage DecodeMmrPage(std::string_view data, std::uint32_t width, std::uint32_t height, const PageLimits& limits) {
  CheckSize(width, height, limits);
  // Wrap the bare data as the single strip of a TIFF, then let libtiff's decoder read it.
  MemoryTiff wrapper{std::string()};
  {
    // The handle closes at the end of this block, before the bytes are copied for reading.
    TiffPtr out(wrapper.Open("w", limits));
    if (!out) throw PageDecodeError(wrapper.Error());
    TIFF* tiff = out.get();
    // The raw write stores the data without coding it. The const_cast is there because libtiff's
    // parameter is not const.
    const bool ok = SetMmrFields(tiff, width, height) &&
                    TIFFWriteRawStrip(tiff, 0, const_cast<char*>(data.data()), static_cast<tmsize_t>(data.size())) ==
                        static_cast<tmsize_t>(data.size()) &&
                    TIFFFlush(tiff);
    if (!ok) throw PageDecodeError(wrapper.Error());
  }
  // A second object starts with position 0 and no message left from the writing.
  MemoryTiff memory(wrapper.Bytes());
  TiffPtr in(memory.Open("r", limits));
  if (!in) throw PageDecodeError(memory.Error());
  PageImage page = ReadPage(in.get(), memory, limits);
  // The decoder stops after the last row: what follows must be the end-of-block code alone.
  const std::string coded = EncodeMmrPage(page);
  if (coded != data) {
    // Finds the first differing byte, counted from 0. If the data is cut short but otherwise
    // equal, this is data.size(); with 3 bytes too many after 100 good ones, it is 100.
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(coded.begin(), coded.end(), data.begin(), data.end()).second - data.begin());
    if (data.size() > coded.size() && data.starts_with(coded))
      throw PageDecodeError("bytes after the page's end-of-block code, from byte " + std::to_string(at) +
                            " of the page data");
    throw PageDecodeError("the page data is not the page's rows and end-of-block code, from byte " +
                          std::to_string(at));
  }
  return page;
}

// Codes the page into a TIFF in memory and cuts out the bare strip, without header or directory.
// Rows are complemented on the way because the fields declare 0 as white.
std::string EncodeMmrPage(const PageImage& page) {
  MemoryTiff memory{std::string()};
  TiffPtr out(memory.Open("w", PageLimits{}));
  if (!out || !SetMmrFields(out.get(), page.width, page.height)) throw PageDecodeError(memory.Error());
  const std::size_t stride = page.Stride();
  std::vector<std::uint8_t> row(stride);
  for (std::uint32_t y = 0; y < page.height; ++y) {
    for (std::size_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(~page.rows[y * stride + i]);
    if (TIFFWriteScanline(out.get(), row.data(), y, 0) != 1) throw PageDecodeError(memory.Error());
  }
  // Both arrays belong to libtiff and are valid only while the handle is open. Entry 0 is enough,
  // as the page is a single strip.
  const uint64_t* offsets = nullptr;
  const uint64_t* counts = nullptr;
  // The strip is complete once the coder's last bits are out; the directory is of no interest.
  if (!TIFFFlushData(out.get()) || !TIFFGetField(out.get(), TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(out.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || offsets == nullptr || counts == nullptr ||
      offsets[0] + counts[0] > memory.Bytes().size())
    throw PageDecodeError(memory.Error());
  return memory.Bytes().substr(offsets[0], counts[0]);
}

// Decodes one page per TIFF directory. The limit is tested before each decode, so a file with
// exactly maxPages pages passes and the next page is never decoded.
std::vector<PageImage> DecodeTiffPages(std::string_view data, const PageLimits& limits) {
  MemoryTiff memory{std::string(data)};
  TiffPtr tiff(memory.Open("r", limits));
  if (!tiff) throw PageDecodeError(memory.Error());
  std::vector<PageImage> pages;
  do {
    if (pages.size() == limits.maxPages) throw PageDecodeError("too many pages");
    pages.push_back(ReadPage(tiff.get(), memory, limits));
  } while (TIFFReadDirectory(tiff.get()));
  return pages;
}

namespace {

// libpng reports errors by longjmp: nothing with a destructor lives between setjmp and the end.
bool WriteOneBitPng(const PageImage& page, std::FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A failed info allocation and a later jump from libpng share this cleanup;
  // png_destroy_write_struct accepts a null info.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  // 1-bit gray: 0 is black and 1 is white, as in the page rows.
  png_set_IHDR(png, info, page.width, page.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // PNG packs 1-bit gray as the page does, leftmost pixel in the high bit, so rows go out
  // unconverted.
  for (std::uint32_t y = 0; y < page.height; ++y) png_write_row(png, page.rows.data() + y * page.Stride());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Requires enough row bytes for the stated size, since the writer reads Stride() bytes for every
// row. A failed write leaves the partial file on disk.
void WritePng(const PageImage& page, const std::filesystem::path& file) {
  if (page.width == 0 || page.height == 0 || page.rows.size() < page.Stride() * page.height)
    throw std::runtime_error("no picture to write");
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create " + file.string());
  const bool ok = WriteOneBitPng(page, out);
  // fclose comes first in the condition so that the file is closed even after a failure. It also
  // reports errors from the last buffered bytes.
  if (std::fclose(out) != 0 || !ok) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace devicesim
