#pragma once

// Fax page files read by independent decoders: libtiff for the fax codings, JBIG-KIT's decoder
// (through the tree's JBIG strip reader) for JBIG.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <memory>

#include "leafwright_testing/fax_pages.h"
#include "jbigstrip/jbig_strip.h"

namespace leafwright::testing {

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The picture of directory `page` as the independent decoders read it.
inline Picture DecodePage(const std::filesystem::path& path, int page = 0) {
  std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "r"));
  EXPECT_TRUE(tiff);
  if (!tiff || !TIFFSetDirectory(tiff.get(), tdir_t(page))) return {};
  std::uint32_t width = 0, height = 0;
  std::uint16_t compression = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
  Picture picture = Filled(width, height, false);
  const std::size_t lineBytes = (width + 7) / 8;
  std::vector<std::uint8_t> rows;
  if (compression == 9) {  // JBIG, ITU-T T.82
    std::vector<std::uint8_t> strip(std::size_t(TIFFRawStripSize(tiff.get(), 0)));
    EXPECT_GT(TIFFReadRawStrip(tiff.get(), 0, strip.data(), tmsize_t(strip.size())), 0);
    rows = jbigstrip::DecodeJbigStrip(strip, width, height);
  } else {
    rows.resize(lineBytes * height);
    for (std::uint32_t y = 0; y < height; ++y)
      EXPECT_EQ(TIFFReadScanline(tiff.get(), rows.data() + y * lineBytes, y), 1) << "row " << y;
  }
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      picture.black[std::size_t{y} * width + x] = (rows[y * lineBytes + x / 8] >> (7 - x % 8)) & 1;
  return picture;
}

// A BMP file as Qt's reader sees it: black pixels are 1.
inline Picture FromBmp(const std::filesystem::path& path) {
  const QImage bmp(QString::fromStdString(path.string()), "BMP");
  Picture picture = Filled(std::uint32_t(bmp.width()), std::uint32_t(bmp.height()), false);
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x)
      picture.black[std::size_t(y) * std::size_t(bmp.width()) + std::size_t(x)] = bmp.pixelColor(x, y) == Qt::black;
  return picture;
}

}  // namespace leafwright::testing
