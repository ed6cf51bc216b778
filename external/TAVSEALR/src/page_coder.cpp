/*
 * Codes one 1-bit page through libtiff as a single CCITT strip, from the tags to the directory.
 * Start sets the tags before the first row, and Write then sends rows through WriteRow, which
 * turns their polarity and advances nextRow_. CompleteData fills up the page and flushes the
 * strip; the fax calls stop there, while Finish goes on to write the directory and close the file.
 * The TiffIo given to Start must outlive the coder, because closing can still write through it.
 */
#include "page_coder.h"

#include <cstring>

namespace tavsealr {

std::unique_ptr<PageCoder> PageCoder::Start(TiffIo& io, const char* mode, const PageFormat& format) {
  if (format.width < 1 || format.height < 1 || format.width > kMaxSide || format.height > kMaxSide) return nullptr;
  TIFF* tiff = io.Open(mode);
  if (tiff == nullptr) return nullptr;
  // A resolution of 0 means none was given and is stored as 200 dpi.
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
  // The compression goes first in each case: libtiff knows the Group 3 options tag only after the
  // codec that defines it has been chosen.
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
  // One strip, coded row by row through a small buffer of coded bytes rather than one of the
  // strip's uncoded size.
  ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(format.height)) &&
       TIFFWriteBufferSetup(tiff, nullptr, kCodedBufferBytes) != 0;
  if (!ok) {
    TIFFClose(tiff);
    return nullptr;
  }
  return std::unique_ptr<PageCoder>(new PageCoder(tiff, format));
}

// For a width of 200, scanline_ is 25 bytes and row_ is 4 words (32 bytes), while the caller's row
// takes 26 bytes. row_ is sized from scanline_, so scanline_ must stay declared before it.
PageCoder::PageCoder(TIFF* tiff, const PageFormat& format)
    : tiff_(tiff),
      format_(format),
      scanline_((static_cast<std::size_t>(format.width) + 7) / 8),
      row_((scanline_ + 7) / 8) {}

PageCoder::~PageCoder() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

bool PageCoder::WriteRow(const BYTE* row) {
  // Our rows say 1 for white; the stored image says 0 for white. Whole words at a time.
  std::memcpy(row_.data(), row, scanline_);
  // Bytes of the last word past scanline_ are flipped too, but libtiff does not read them. The
  // copy also keeps the caller's const rows unchanged.
  for (std::uint64_t& word : row_) word = ~word;
  return TIFFWriteScanline(tiff_, row_.data(), static_cast<uint32_t>(nextRow_++), 0) == 1;
}

bool PageCoder::Write(const BYTE* rows, LONG rowCount) {
  // The count is checked against the rows left before anything is coded: with 120 of 120 rows
  // written, even one more is refused.
  if (tiff_ == nullptr || rows == nullptr || rowCount < 0 || rowCount > format_.height - nextRow_) return false;
  const std::size_t stride = CallerRowBytes(format_.width);
  for (LONG i = 0; i < rowCount; ++i, rows += stride)
    if (!WriteRow(rows)) return false;
  return true;
}

bool PageCoder::CompleteData(std::uint64_t& stripOffset, std::uint64_t& stripBytes) {
  if (tiff_ == nullptr) return false;
  bool ok = true;
  if (nextRow_ < format_.height) {  // rows not given are white
    // White as the caller codes it, since WriteRow inverts it. scanline_ bytes are enough because
    // WriteRow copies no more than that.
    const std::vector<BYTE> white(scanline_, 0xFF);
    while (ok && nextRow_ < format_.height) ok = WriteRow(white.data());
  }
  const uint64_t* offsets = nullptr;
  const uint64_t* counts = nullptr;
  // The flush ends the coding and writes out the buffered bytes; before it the strip's byte count
  // is not final. The arrays belong to libtiff, and their first entry is the whole page because
  // there is one strip.
  ok = ok && TIFFFlushData(tiff_) && TIFFGetField(tiff_, TIFFTAG_STRIPOFFSETS, &offsets) &&
       TIFFGetField(tiff_, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets != nullptr && counts != nullptr;
  if (ok) {
    stripOffset = offsets[0];
    stripBytes = counts[0];
  }
  return ok;
}

bool PageCoder::Finish() {
  std::uint64_t offset = 0, bytes = 0;
  // TIFFClose returns no result, so the directory is written by TIFFFlush first, where a failure
  // can still be reported.
  const bool ok = CompleteData(offset, bytes) && TIFFFlush(tiff_);
  if (tiff_ != nullptr) TIFFClose(tiff_);
  // Keeps the destructor from closing the TIFF twice and makes later calls on this coder return
  // false.
  tiff_ = nullptr;
  return ok;
}

}  // namespace tavsealr
