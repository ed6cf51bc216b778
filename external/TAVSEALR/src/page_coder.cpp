#include "page_coder.h"

#include <cstring>

namespace tavsealr {

std::unique_ptr<PageCoder> PageCoder::Start(TiffIo& io, const char* mode, const PageFormat& format) {
  if (format.width < 1 || format.height < 1 || format.width > kMaxSide || format.height > kMaxSide) return nullptr;
  TIFF* tiff = io.Open(mode);
  if (tiff == nullptr) return nullptr;
  const float dpi = format.resolution > 0 ? static_cast<float>(format.resolution) : 200.0f;
  bool ok = TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(format.width)) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(format.height)) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
            TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) &&
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  switch (format.coding) {
    case TAVSEALR_CODING_MH:
      ok = ok && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3) &&
           TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, 0);
      break;
    case TAVSEALR_CODING_MR:
      ok = ok && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3) &&
           TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
      break;
    default:  // MMR; JBIG is not offered and is coded as MMR too
      ok = ok && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      break;
  }
  ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(format.height));
  if (!ok) {
    TIFFClose(tiff);
    return nullptr;
  }
  return std::unique_ptr<PageCoder>(new PageCoder(tiff, format));
}

PageCoder::PageCoder(TIFF* tiff, const PageFormat& format)
    : tiff_(tiff),
      format_(format),
      scanline_((static_cast<std::size_t>(format.width) + 7) / 8),
      pixels_(new BYTE[scanline_ * static_cast<std::size_t>(format.height)]) {}  // rows are written before use

PageCoder::~PageCoder() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

bool PageCoder::Write(const BYTE* rows, LONG rowCount) {
  if (tiff_ == nullptr || rows == nullptr || rowCount < 0 || rowCount > format_.height - nextRow_) return false;
  const std::size_t stride = CallerRowBytes(format_.width);
  BYTE* out = pixels_.get() + static_cast<std::size_t>(nextRow_) * scanline_;
  // Our rows say 1 for white; the stored image says 0 for white.
  for (LONG i = 0; i < rowCount; ++i, out += scanline_, rows += stride)
    for (std::size_t b = 0; b < scanline_; ++b) out[b] = static_cast<BYTE>(~rows[b]);
  nextRow_ += rowCount;
  return true;
}

bool PageCoder::Finish(std::uint64_t* stripOffset, std::uint64_t* stripBytes) {
  if (tiff_ == nullptr) return false;
  const std::size_t bytes = scanline_ * static_cast<std::size_t>(format_.height);
  const std::size_t given = scanline_ * static_cast<std::size_t>(nextRow_);
  std::memset(pixels_.get() + given, 0, bytes - given);  // rows not given are white
  bool ok = TIFFWriteEncodedStrip(tiff_, 0, pixels_.get(), static_cast<tmsize_t>(bytes)) >= 0;
  if (ok && stripOffset != nullptr && stripBytes != nullptr) {
    const uint64_t* offsets = nullptr;
    const uint64_t* counts = nullptr;
    ok = TIFFGetField(tiff_, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(tiff_, TIFFTAG_STRIPBYTECOUNTS, &counts) &&
         offsets != nullptr && counts != nullptr;
    if (ok) {
      *stripOffset = offsets[0];
      *stripBytes = counts[0];
    }
  }
  ok = TIFFFlush(tiff_) && ok;
  TIFFClose(tiff_);
  tiff_ = nullptr;
  pixels_.reset();
  return ok;
}

}  // namespace tavsealr
