#pragma once

// One 1-bit page coded through libtiff into a TIFF: the caller's rows (1 = white) are stored as
// a white-is-zero CCITT image, so any standard TIFF or fax decoder reads the same picture. Rows
// are coded as they come, one at a time: the page is never held whole.
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tavsealr/tavsealr.h"
#include "tiff_io.h"

namespace tavsealr {

struct PageFormat {
  LONG width = 0;
  LONG height = 0;
  DWORD coding = TAVSEALR_CODING_MMR;
  DWORD resolution = 0;
};

// The bytes of one caller row.
constexpr std::size_t CallerRowBytes(LONG width) { return ((static_cast<std::size_t>(width) + 15) / 16) * 2; }

// Pages larger than this are refused (the widest int16 page squared).
inline constexpr LONG kMaxSide = 32767;

// libtiff's buffer of coded bytes: flushed to the file whenever it fills.
inline constexpr tmsize_t kCodedBufferBytes = 256 * 1024;

class PageCoder {
 public:
  // Starts a page on `io` in mode "w" (new file) or "a" (next page). nullptr when the format is
  // refused or libtiff cannot start.
  static std::unique_ptr<PageCoder> Start(TiffIo& io, const char* mode, const PageFormat& format);
  ~PageCoder();
  PageCoder(const PageCoder&) = delete;
  PageCoder& operator=(const PageCoder&) = delete;

  // Codes the next rows; false past the page's end or when libtiff fails.
  bool Write(const BYTE* rows, LONG rowCount);
  // Codes the rows not given as white and completes the page's coded data; `stripOffset` and
  // `stripBytes` receive where it lies in the file.
  bool CompleteData(std::uint64_t& stripOffset, std::uint64_t& stripBytes);
  // Completes the data and writes the TIFF directory; the coder is done with the file.
  bool Finish();

 private:
  PageCoder(TIFF* tiff, const PageFormat& format);
  bool WriteRow(const BYTE* row);

  TIFF* tiff_;
  PageFormat format_;
  LONG nextRow_ = 0;
  std::size_t scanline_;
  std::vector<std::uint64_t> row_;  // one row as stored (0 = white), whole words
};

}  // namespace tavsealr
