/*
 * Makes test pages as TIFF, device page or JPEG, and decodes TIFF files back into bitmaps for
 * comparison. Bitmap is the common form: 1 is black and padding bits are 0, and the code here
 * converts to and from the other polarities so that two bitmaps can be compared byte by byte. The
 * drawn content depends only on the size and seed passed in, so a failing test can be repeated. No
 * state is kept between calls; TIFF pages pass through files, while a JPEG is built in memory.
 */
#include "pagecodec_testing/page_fixtures.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pagecodec_testing {

// The same arguments give the same bitmap on every platform, since the standard fixes mt19937's
// sequence and the remainders are taken directly, without a library distribution.
Bitmap TextLikeBitmap(std::uint32_t width, std::uint32_t height, unsigned seed) {
  Bitmap b{width, height, 0, 0, std::vector<std::uint8_t>(((width + 7) / 8) * height)};
  std::mt19937 random(seed);
  // Short horizontal strokes on "lines" of text, like a scanned letter.
  for (std::uint32_t y = 4; y + 6 < height; y += 12)
    for (std::uint32_t x = 2; x + 8 < width; x += 1 + random() % 9) {
      // Thickness is at most 5, so the lowest row touched is y + 4, which the outer loop's y + 6 <
      // height keeps inside the page. Only the width needs a check while drawing.
      const std::uint32_t length = 1 + random() % 7, thickness = 1 + random() % 5;
      // The leftmost pixel is the top bit of its byte: x + dx = 10 sets 0x80 >> 2 = 0x20 in byte
      // 1.
      for (std::uint32_t dy = 0; dy < thickness; ++dy)
        for (std::uint32_t dx = 0; dx < length && x + dx < width; ++dx)
          b.rows[(y + dy) * ((width + 7) / 8) + (x + dx) / 8] |= static_cast<std::uint8_t>(0x80 >> ((x + dx) % 8));
      // Together with the loop's own step of 1 to 9, this leaves 1 to 9 white pixels before the
      // next stroke.
      x += length;
    }
  return b;
}

void WriteTiff(const std::filesystem::path& path, const Bitmap& bitmap, int compression) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) throw std::runtime_error("cannot write " + path.string());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, bitmap.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, bitmap.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, bitmap.height);
  // xDpi alone decides whether a resolution is written; yDpi follows it.
  if (bitmap.xDpi > 0) {
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, bitmap.xDpi);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, bitmap.yDpi);
  }
  // One strip written whole: libtiff codes JBIG only that way.
  std::vector<std::uint8_t> strip = bitmap.rows;
  TIFFWriteEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
}

void WriteDevicePage(const std::filesystem::path& path, const Bitmap& bitmap, devicesim::PageCoding coding) {
  devicesim::PageImage page;
  page.width = bitmap.width;
  page.height = bitmap.height;
  page.rows = bitmap.rows;
  // Padding bits flip too, from 0 to 1, which is white for the page maker as well.
  for (auto& byte : page.rows) byte = static_cast<std::uint8_t>(~byte);  // the page maker's 1 is white
  devicesim::TiffPageOptions options{.coding = coding};
  if (bitmap.xDpi > 0) {
    options.xResolution = bitmap.xDpi;
    options.yResolution = bitmap.yDpi;
  }
  WriteFile(path, devicesim::MakeTiffPage(page, options));
}

// A file libtiff cannot open gives an empty list. A page without resolution tags keeps a dpi of 0,
// matching what WriteTiff was given.
std::vector<Bitmap> ReadTiffPages(const std::filesystem::path& path) {
  std::vector<Bitmap> pages;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return pages;
  do {
    Bitmap b;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &b.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &b.height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &b.xDpi);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &b.yDpi);
    const std::size_t rowBytes = (b.width + 7) / 8;
    b.rows.resize(rowBytes * b.height);
    uint32_t rowsPerStrip = b.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The last strip may be shorter: 40 rows at 16 a strip are read as 16, 16 and 8.
    for (uint32_t strip = 0; strip * rowsPerStrip < b.height; ++strip)
      TIFFReadEncodedStrip(tiff, strip, b.rows.data() + strip * rowsPerStrip * rowBytes,
                           static_cast<tmsize_t>(std::min(rowsPerStrip, b.height - strip * rowsPerStrip) * rowBytes));
    for (std::uint32_t y = 0; y < b.height; ++y) {
      // Inverting must come before the padding is cleared, since it turns padding zeros into ones.
      if (photometric == PHOTOMETRIC_MINISBLACK)
        for (std::size_t i = 0; i < rowBytes; ++i) b.rows[y * rowBytes + i] ^= 0xFF;
      // Keeps just the pixels of the last byte: for width 203, 203 % 8 = 3, and 0xFF << 5 leaves
      // the mask 0xE0. Stray padding would make equal pages compare unequal.
      if (b.width % 8 != 0) b.rows[y * rowBytes + rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - b.width % 8));
    }
    pages.push_back(std::move(b));
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return pages;
}

std::string MakeJpeg(std::uint32_t width, std::uint32_t height, unsigned dpi, unsigned seed) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the colour space set beforehand, and resets the JFIF fields, so the density is filled in
  // afterwards.
  jpeg_set_defaults(&info);
  info.write_JFIF_header = TRUE;
  // Unit 1 means dots per inch; unit 0 with 1 by 1 states only square pixels.
  info.density_unit = dpi != 0 ? 1 : 0;
  info.X_density = static_cast<UINT16>(dpi != 0 ? dpi : 1);
  info.Y_density = static_cast<UINT16>(dpi != 0 ? dpi : 1);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(width * 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      row[x * 3] = static_cast<unsigned char>(x * seed);
      row[x * 3 + 1] = static_cast<unsigned char>(y + seed);
      row[x * 3 + 2] = static_cast<unsigned char>((x ^ y) * 3);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // buffer and size are final only after this call, as libjpeg may move to a larger buffer while
  // coding.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  // jpeg_destroy_compress leaves the memory destination's buffer to the caller, so it is freed
  // here once copied.
  std::free(buffer);
  return bytes;
}

// File 0x1A, page 3, "tif" gives 0000001A_3.tif: the id is padded to eight digits, the page number
// is not.
std::string PageName(std::uint32_t fileId, int page, const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "%08X_%d.%s", fileId, page, extension);
  return name;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are flushed before the
// function returns.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace pagecodec_testing
