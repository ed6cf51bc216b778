#include "page_reader.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ccittstrip/ccitt_decoder.h"
#include "jbigstrip/jbig_strip.h"
#include "memory_tiff.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/text.h"

namespace pagecodec {
namespace {

[[noreturn]] void Refuse(const std::string& why) { throw PageError(ERROR_INVALID_DATA, why); }

// JBIG as the device codes a page: Compression 9 (TIFF/FX's T.85), one image entity a strip.
constexpr uint16_t kDeviceJbig = COMPRESSION_T85;

// A TIFF resolution in dots per inch (centimetres converted), 0 when absent or nonsense.
double TiffDpi(TIFF* tiff, ttag_t tag) {
  float value = 0;
  if (TIFFGetField(tiff, tag, &value) != 1 || !(value > 0) || value > 100000) return 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit == RESUNIT_CENTIMETER) return value * 2.54;
  return unit == RESUNIT_INCH ? value : 0;
}

// An ISO JBIG strip (libtiff's own Compression 34661) decodes to the size its own header (BIH) states, which the
// decoder allocates before anything else: that must be the page's width, at most its height, one plane. libtiff stores
// JBIG data bit-reversed under the default fill order and turns it back before decoding.
void CheckJbigStrips(const MemoryTiff& file, TIFF* tiff, std::uint32_t width, std::uint32_t height,
                     std::uint32_t strips) {
  uint64_t* offsets = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) != 1 || offsets == nullptr) Refuse("the TIFF lacks strips");
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
  const std::string& bytes = file.Bytes();
  for (std::uint32_t strip = 0; strip < strips; ++strip) {
    const uint64_t at = offsets[strip];
    if (at > bytes.size() || bytes.size() - at < 20) Refuse("a JBIG strip lacks its header");
    unsigned char bih[20];
    std::memcpy(bih, bytes.data() + at, sizeof bih);
    if (fillOrder == FILLORDER_MSB2LSB) TIFFReverseBits(bih, sizeof bih);
    const auto word = [&](int i) {
      return std::uint32_t{bih[i]} << 24 | std::uint32_t{bih[i + 1]} << 16 | std::uint32_t{bih[i + 2]} << 8 |
             bih[i + 3];
    };
    if (bih[2] != 1 || word(4) != width || word(8) == 0 || word(8) > height)
      Refuse("a JBIG strip does not match its page");
  }
}

// A JBIG strip (Compression 9), as the device codes it: one image entity stored as it is, which
// libtiff has no decoder for, so it is read raw and decoded by the scan box pages' JBIG decoder.
void ReadJbigStrip(TIFF* tiff, MemoryTiff& file, uint32_t strip, std::uint32_t width, std::uint32_t rows,
                   std::uint8_t* out) {
  const uint64_t size = TIFFGetStrileByteCount(tiff, strip);
  if (size == 0 || size > file.Bytes().size()) Refuse("a JBIG strip lies beyond the end of the file");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (TIFFReadRawStrip(tiff, strip, data.data(), static_cast<tmsize_t>(size)) != static_cast<tmsize_t>(size) ||
      file.Failed())
    Refuse("damaged or truncated TIFF page: " + file.Errors());
  try {
    const std::vector<std::uint8_t> decoded = jbigstrip::DecodeJbigStrip(data, width, rows);
    std::memcpy(out, decoded.data(), decoded.size());
  } catch (const std::runtime_error& error) {
    Refuse(std::string("damaged or truncated TIFF page: ") + error.what());
  }
}

// The one T.6 strip of a page as it is, when nothing in it needs changing for a reader that knows
// only plain T.6 (the usual bit order, no uncompressed mode). The strip is still checked or decoded
// after, so a damaged one is refused all the same.
void KeepT6Strip(const MemoryTiff& file, TIFF* tiff, uint16_t photometric, MonoPage& page) {
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint32_t options = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_GROUP4OPTIONS, &options);
  const uint64_t size = TIFFGetStrileByteCount(tiff, 0);
  if (fillOrder != FILLORDER_MSB2LSB || options != 0 || size == 0 || size > file.Bytes().size()) return;
  page.t6.resize(static_cast<std::size_t>(size));
  if (TIFFReadRawStrip(tiff, 0, page.t6.data(), static_cast<tmsize_t>(size)) != static_cast<tmsize_t>(size))
    Refuse("damaged or truncated TIFF page: " + file.Errors());
  // T.6 codes white and black runs; a page whose 0 bits are black decodes with its runs swapped.
  page.blackIs1 = photometric == PHOTOMETRIC_MINISBLACK;
}

// Whether a kept T.6 strip codes the page, walked code by code without writing its rows. Beyond
// what decoding refuses (a code that is none, data ending before the last row, rows of the wrong
// width), it refuses codings no coder writes, on which readers differ: such a page is decoded.
bool T6StripCodesPage(const MonoPage& page) {
  ccittstrip::CcittDecoder decoder(page.width, static_cast<std::uint32_t>(page.RowBytes()),
                                   ccittstrip::CcittDecoder::Mode::Mmr, false);
  return decoder.CheckStrip({reinterpret_cast<const std::uint8_t*>(page.t6.data()), page.t6.size()}, page.height);
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void LeaveJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
// Counts libjpeg's warnings (it goes on over data that ends early or is corrupt) and prints none.
void CountJpegWarning(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// Reads the header with libjpeg into `page` and, with `decodeRows`, every row too (dropped); false
// when libjpeg refuses the file or, decoding, warns about it (data ending early, corrupt data).
// Only plain values cross the long jump.
bool ReadJpeg(const std::string& bytes, JpegPage& page, bool decodeRows) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = LeaveJpeg;
  failure.manager.emit_message = CountJpegWarning;
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  page.width = info.image_width;
  page.height = info.image_height;
  page.components = info.num_components;
  if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
    const double scale = info.density_unit == 1 ? 1.0 : info.density_unit == 2 ? 2.54 : 0.0;
    page.resolution = {info.X_density * scale, info.Y_density * scale};
  }
  bool whole = true;
  if (decodeRows) {
    jpeg_start_decompress(&info);
    // One row in libjpeg's own memory, freed with the decompressor.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height && failure.manager.num_warnings == 0)
      jpeg_read_scanlines(&info, rows, 1);
    whole =
        failure.manager.num_warnings == 0 && jpeg_finish_decompress(&info) == TRUE && failure.manager.num_warnings == 0;
  }
  jpeg_destroy_decompress(&info);
  return whole;
}

}  // namespace

std::string LoadPageFile(const std::u16string& folder, DWORD fileId, int page, const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "%08X_%d.%s", static_cast<unsigned>(fileId), page, extension);
  const std::filesystem::path path = std::filesystem::path(platform::WideToUtf8(folder)) / name;
  std::string bytes;
  const std::error_code error = platform::ReadWholeFile(path, bytes, kMaxPageFileBytes);
  if (error == std::errc::file_too_large) Refuse(std::string(name) + " is larger than a page can be");
  if (error) throw PageError(ERROR_FILE_NOT_FOUND, std::string(name) + ": " + error.message());
  return bytes;
}

void CheckPageSize(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t shortSide = std::min(width, height), longSide = std::max(width, height);
  if (shortSide == 0) Refuse("the page has no pixels");
  if (shortSide > PAGECODEC_MAX_SHORT_SIDE || longSide > PAGECODEC_MAX_LONG_SIDE)
    Refuse("the page is larger than A3 at 600 dpi");
}

Resolution PageResolution(const PageImageInfo* pages, int page, Resolution fromFile) {
  Resolution result = fromFile;
  if (pages != nullptr && pages[page].XRESOLUTION != 0 && pages[page].YRESOLUTION != 0)
    result = {static_cast<double>(pages[page].XRESOLUTION), static_cast<double>(pages[page].YRESOLUTION)};
  if (!(result.x > 0 && result.y > 0)) Refuse("page " + std::to_string(page) + " has no resolution");
  return result;
}

MonoPage ReadMonoPage(std::string bytes, bool keepT6) {
  MemoryTiff file(std::move(bytes), "r");
  TIFF* tiff = file.Tiff();
  if (tiff == nullptr || file.Failed()) Refuse("not a TIFF file: " + file.Errors());
  MonoPage page;
  uint16_t bits = 1, samples = 1, photometric = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width) != 1 ||
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height) != 1 ||
      TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
    Refuse("the TIFF lacks its size or photometric interpretation");
  if (bits != 1 || samples != 1 || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
    Refuse("not a black-and-white TIFF page");
  if (TIFFIsTiled(tiff)) Refuse("tiled TIFF pages are not scanned pages");
  CheckPageSize(page.width, page.height);
  page.resolution = {TiffDpi(tiff, TIFFTAG_XRESOLUTION), TiffDpi(tiff, TIFFTAG_YRESOLUTION)};
  if (TIFFScanlineSize64(tiff) != page.RowBytes()) Refuse("the TIFF's rows are not 1-bit rows");

  // Whole strips: JBIG codes the page as one, and a strip that comes out short is truncated.
  uint32_t rowsPerStrip = page.height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, page.height);
  const uint32_t strips = (page.height + rowsPerStrip - 1) / rowsPerStrip;
  if (TIFFNumberOfStrips(tiff) < strips) Refuse("the TIFF lacks strips");
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_JBIG) CheckJbigStrips(file, tiff, page.width, page.height, strips);
  if (keepT6 && compression == COMPRESSION_CCITTFAX4 && strips == 1) {
    KeepT6Strip(file, tiff, photometric, page);
    // A page wider than the decoder's rows keeps its strip and is decoded too.
    if (!page.t6.empty() && page.width <= ccittstrip::CcittDecoder::kMaxWidth) {
      if (T6StripCodesPage(page)) return page;
      // Decoded as a page not kept: libtiff refuses what it cannot read.
      page.t6 = std::string();
      page.blackIs1 = false;
    }
  }
  page.rows.resize(page.RowBytes() * page.height);
  for (uint32_t strip = 0; strip < strips; ++strip) {
    const uint32_t firstRow = strip * rowsPerStrip;
    const uint32_t rows = std::min(rowsPerStrip, page.height - firstRow);
    std::uint8_t* out = page.rows.data() + firstRow * page.RowBytes();
    if (compression == kDeviceJbig) {
      ReadJbigStrip(tiff, file, strip, page.width, rows, out);
      continue;
    }
    // libtiff only warns of a CCITT strip whose data ends early, and leaves its rows white.
    const tmsize_t size = static_cast<tmsize_t>(rows * page.RowBytes());
    const std::size_t warned = file.WarningCount();
    if (TIFFReadEncodedStrip(tiff, strip, out, size) != size || file.Failed())
      Refuse("damaged or truncated TIFF page: " + file.Errors());
    if (file.WarningCount() != warned) Refuse("damaged or truncated TIFF page: " + file.Warnings());
  }
  if (photometric == PHOTOMETRIC_MINISBLACK)
    for (auto& b : page.rows) b = static_cast<std::uint8_t>(~b);
  // Bits past the width are padding: keep them white so whole rows compare.
  if (const unsigned spare = page.RowBytes() * 8 - page.width; spare != 0)
    for (std::uint32_t y = 0; y < page.height; ++y)
      page.rows[y * page.RowBytes() + page.RowBytes() - 1] &= static_cast<std::uint8_t>(0xFF << spare);
  return page;
}

JpegPage ReadJpegPage(std::string bytes) {
  JpegPage page;
  // A scanned page ends with its end-of-image marker; a file cut short does not.
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[bytes.size() - 2]) != 0xFF ||
      static_cast<unsigned char>(bytes[bytes.size() - 1]) != 0xD9)
    Refuse("the JPEG file is truncated");
  if (!ReadJpeg(bytes, page, false)) Refuse("not a JPEG file");
  if (page.components != 1 && page.components != 3) Refuse("the JPEG page is neither grey nor colour");
  CheckPageSize(page.width, page.height);
  page.bytes = std::move(bytes);
  return page;
}

void CheckJpegData(const JpegPage& page) {
  JpegPage decoded;
  if (!ReadJpeg(page.bytes, decoded, true)) Refuse("the JPEG page's data is damaged or ends early");
}

}  // namespace pagecodec
