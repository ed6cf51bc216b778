#pragma once

// One 1-bit page coded through libtiff into a TIFF: the caller's rows (1 = white) are stored as
// a white-is-zero CCITT image, so any standard TIFF or fax decoder reads the same picture.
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
  // Codes the page (rows not given are white) and completes the file. `stripOffset` and
  // `stripBytes`, when given, receive where the coded page lies in the file.
  bool Finish(std::uint64_t* stripOffset = nullptr, std::uint64_t* stripBytes = nullptr);

 private:
  PageCoder(TIFF* tiff, const PageFormat& format);

  TIFF* tiff_;
  PageFormat format_;
  LONG nextRow_ = 0;
  std::size_t scanline_;
  std::unique_ptr<BYTE[]> pixels_;  // the page as stored (0 = white), coded in one pass at the end
};

}  // namespace tavsealr
