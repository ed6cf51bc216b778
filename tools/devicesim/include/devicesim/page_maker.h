#pragma once

// The scan box's page maker: page files as the device stores them, made from a picture. Black-
// and-white pages are TIFF files (libtiff) coded with T.4 one- or two-dimensional, T.6 or JBIG
// (JBIG-KIT: one layer, stripes of 128 rows, black coded 1), or left uncompressed; colour pages
// are JPEG files (libjpeg) whose JFIF density is the resolution in dots per inch.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/page_image.h"

namespace devicesim {

// A picture: 8-bit red, green, blue pixels, rows top first without padding.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// Reads a PNG file's bytes (any PNG libpng reads). Throws std::runtime_error.
Picture ReadPngPicture(std::string_view png);

// Black where the picture's luminance is below half.
PageImage BlackAndWhite(const Picture& picture);

enum class PageCoding { Mh, Mr, Mmr, Jbig, Uncompressed };

struct TiffPageOptions {
  PageCoding coding = PageCoding::Mmr;
  bool bigEndian = false;          // "MM" byte order
  int fillOrder = 1;               // 2: least significant bit first (T.4 and T.6 only)
  std::uint32_t rowsPerStrip = 0;  // 0: one strip
  int resolutionUnit = 2;          // 2 inch, 3 centimetre
  float xResolution = 200;         // in the unit
  float yResolution = 200;
};

// A one-page TIFF file (PhotometricInterpretation 0). Throws std::runtime_error.
std::string MakeTiffPage(const PageImage& page, const TiffPageOptions& options);

// A JPEG file of the picture with the JFIF density `dpi` in both directions. Throws
// std::runtime_error.
std::string MakeJpegPage(const Picture& picture, int dpi, int quality = 90);

}  // namespace devicesim
