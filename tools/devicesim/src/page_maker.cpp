/*
 * Makes page files out of a PNG picture. ReadPngPicture gives RGB pixels, which either go straight
 * to MakeJpegPage or pass through BlackAndWhite to MakeTiffPage, which codes a one-page TIFF as
 * fax, JBIG or uncompressed data. The C libraries differ in bit sense and error handling, so rows
 * are complemented before coding and libjpeg's error jump stays inside CompressJpeg. Failures
 * detected here are thrown through Fail as std::runtime_error.
 */
#include "devicesim/page_maker.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
// JBIG-KIT's header has no C++ linkage block of its own.
extern "C" {
#include <jbig.h>
}
#include <png.h>

#include <csetjmp>
#include <stdexcept>

#include "memory_tiff.h"

namespace devicesim {
namespace {

// JBIG as the device codes it: TIFF Compression 9.
constexpr std::uint16_t kCompressionJbig = 9;

[[noreturn]] void Fail(const std::string& reason) { throw std::runtime_error("page maker: " + reason); }

// The page's rows with 1 = black, as T.4/T.6 with PhotometricInterpretation 0 and JBIG take them;
// the bits past the width are 0.
std::vector<std::uint8_t> BlackIsOne(const PageImage& page) {
  std::vector<std::uint8_t> rows(page.rows.size());
  const std::size_t stride = page.Stride();
  // Mask for the last byte of a row. A width of 1730 leaves 2 pixels there, so 0xFF is shifted by
  // 6 and cut to 0xC0.
  const std::uint8_t keep = page.width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - page.width % 8));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = static_cast<std::uint8_t>(~page.rows[i]);
    // Complementing turns padding bits of 0 into 1, which would count as black; the mask clears
    // them.
    if (i % stride == stride - 1) rows[i] &= keep;
  }
  return rows;
}

// JBIG-KIT delivers its output in pieces through this callback; out is the string given to
// jbg_enc_init.
void CollectBie(unsigned char* data, std::size_t length, void* out) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
}

// One strip as a JBIG bi-level image entity: one layer, stripes of 128 rows.
std::string EncodeJbig(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height) {
  std::string bie;
  // The encoder takes writable planes, so it gets a copy and the caller's rows stay untouched.
  std::vector<std::uint8_t> plane(rows, rows + std::size_t{(width + 7) / 8} * height);
  unsigned char* planes[1] = {plane.data()};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, width, height, 1, planes, CollectBie, &bie);
  // Negative values leave a setting at its default; only the stripe height changes.
  jbg_enc_options(&encoder, -1, -1, 128, -1, -1);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  return bie;
}

// Stops at the first field libtiff refuses. The two Group 3 codings share one compression value
// and differ only in the options set at the end.
bool SetFields(TIFF* tiff, const PageImage& page, const TiffPageOptions& options, std::uint32_t rowsPerStrip) {
  const std::uint16_t compression = options.coding == PageCoding::Mmr            ? COMPRESSION_CCITTFAX4
                                    : options.coding == PageCoding::Jbig         ? kCompressionJbig
                                    : options.coding == PageCoding::Uncompressed ? COMPRESSION_NONE
                                                                                 : COMPRESSION_CCITTFAX3;
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height) && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) && TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
            TIFFSetField(tiff, TIFFTAG_FILLORDER, options.fillOrder == 2 ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, options.resolutionUnit) &&
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, options.xResolution) &&
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, options.yResolution);
  // libtiff knows this tag only once Compression is set to Group 3, so it has to come after the
  // chain above.
  if (ok && compression == COMPRESSION_CCITTFAX3)
    ok = TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, options.coding == PageCoding::Mr ? GROUP3OPT_2DENCODING : 0);
  return ok;
}

}  // namespace

Picture ReadPngPicture(std::string_view png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) Fail(image.message);
  // Makes libpng convert whatever the file holds to 3 bytes per pixel. PNG_IMAGE_SIZE depends on
  // it, so it must be set before the buffer is sized.
  image.format = PNG_FORMAT_RGB;
  // Keeps the buffer within 20000 * 20000 * 3 = 1.2 billion bytes, which still fits in 32 bits.
  if (image.width == 0 || image.height == 0 || image.width > 20000 || image.height > 20000) {
    // Reading has begun, so libpng holds memory that must be freed before Fail throws. The
    // finishing call below frees it by itself.
    png_image_free(&image);
    Fail("a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height));
  }
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) Fail(image.message);
  return picture;
}

PageImage BlackAndWhite(const Picture& picture) {
  PageImage page;
  page.width = picture.width;
  page.height = picture.height;
  // Starts all white, padding included, so the loop only has to clear the black pixels.
  page.rows.assign(page.Stride() * page.height, 0xFF);
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x) {
      const std::uint8_t* p = picture.rgb.data() + (std::size_t{y} * picture.width + x) * 3;
      // The weights add up to 1000, so this tests for a gray below 128 without dividing. Pure red
      // gives 76245 and turns black; pure green gives 149685 and stays white. Pixel 10 clears bit
      // 0x20 of byte 1.
      if (p[0] * 299 + p[1] * 587 + p[2] * 114 < 128 * 1000)
        page.rows[y * page.Stride() + x / 8] &= static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
    }
  return page;
}

std::string MakeTiffPage(const PageImage& page, const TiffPageOptions& options) {
  if (page.width == 0 || page.height == 0) Fail("a page without pixels");
  // 0 asks for a single strip, and a value above the page height is cut down to it.
  const std::uint32_t rowsPerStrip =
      options.rowsPerStrip == 0 ? page.height : std::min(options.rowsPerStrip, page.height);
  const std::vector<std::uint8_t> rows = BlackIsOne(page);
  const std::size_t stride = page.Stride();
  MemoryTiff memory{std::string()};
  {
    TiffPtr tiff(memory.Open(options.bigEndian ? "wb" : "wl", PageLimits{}));
    if (!tiff || !SetFields(tiff.get(), page, options, rowsPerStrip)) Fail(memory.Error());
    if (options.coding == PageCoding::Jbig) {
      // Each strip its own image entity, written as it is.
      for (std::uint32_t strip = 0; strip * rowsPerStrip < page.height; ++strip) {
        const std::uint32_t first = strip * rowsPerStrip;
        // The last strip may be shorter: 2332 rows in strips of 128 make 18 full strips and one of
        // 28 rows.
        const std::uint32_t count = std::min(rowsPerStrip, page.height - first);
        std::string bie = EncodeJbig(rows.data() + first * stride, page.width, count);
        if (TIFFWriteRawStrip(tiff.get(), strip, bie.data(), static_cast<tmsize_t>(bie.size())) < 0)
          Fail(memory.Error());
      }
    } else {
      std::vector<std::uint8_t> row(stride);
      for (std::uint32_t y = 0; y < page.height; ++y) {
        std::copy_n(rows.data() + y * stride, stride, row.data());
        if (TIFFWriteScanline(tiff.get(), row.data(), y, 0) != 1) Fail(memory.Error());
      }
    }
    // Written explicitly because a failure while the handle closes could not be reported.
    if (!TIFFWriteDirectory(tiff.get())) Fail(memory.Error());
  }
  return memory.Bytes();
}

namespace {

// manager has to stay the first member: libjpeg knows only its address, and JpegErrorExit casts
// that back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// libjpeg requires that this handler does not return, and its default one ends the process.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }

// Nothing with a destructor lives in this frame, so the error exit may jump back into it.
bool CompressJpeg(const Picture& picture, int dpi, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info;
  JpegErrors errors;
  // Installed before jpeg_create_compress, which can itself report an error.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // With a null *out, libjpeg allocates the buffer with malloc and the caller has to free it.
  jpeg_mem_dest(&info, out, size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space and resets quality and density, so it belongs after the first and before
  // the others.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.write_JFIF_header = TRUE;
  // 1 means dots per inch.
  info.density_unit = 1;
  info.X_density = static_cast<UINT16>(dpi);
  info.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(picture.rgb.data()) + std::size_t{info.next_scanline} * picture.width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string MakeJpegPage(const Picture& picture, int dpi, int quality) {
  if (picture.width == 0 || picture.height == 0 || picture.rgb.size() < std::size_t{picture.width} * picture.height * 3)
    Fail("no picture");
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = CompressJpeg(picture, dpi, quality, &data, &size);
  std::string bytes = ok ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  // The bytes are already copied into the string; freeing null is harmless.
  std::free(data);
  if (!ok) Fail("the JPEG coder failed");
  return bytes;
}

}  // namespace devicesim
