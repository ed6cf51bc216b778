#pragma once

// The data sources' intermediate bitmap: the BMP file written from a decoded page (rows stored
// top row first while the height is positive, the reverse of the usual BMP order; the transfers
// put that right where they need to), and the current image that previews and transfers use: a
// bitmap file (the preview), or a page held in memory in the same layout (a transfer's page, which
// goes to the application without a round trip through the disk).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/bitmap.h"
#include "platform/global_memory.h"
#include "platform/types.h"

namespace tavds {

// Bit types of WriteBmpFile, in the order of ICAP_PIXELTYPE.
inline constexpr int kBits1 = 0, kBits8 = 1, kBits24 = 2;

// Bytes of one row: 1 bit padded to 32 bits, 8 and 24 bits padded to 4 bytes.
std::size_t RowStride(std::uint32_t width, int bitCount);
int BitCountOf(int bitType);

// Pixels of a page: rows top first, each RowStride bytes. 1 bit: most significant bit leftmost,
// 1 = white; 8 bits: grey levels; 24 bits: blue, green, red.
struct PageBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitCount = 1;
  std::uint32_t xDpi = 0;
  std::uint32_t yDpi = 0;
  std::vector<std::uint8_t> rows;
  bool damaged = false;  // the page's data ended early or did not all decode: rows are what came

  std::size_t Stride() const { return RowStride(width, bitCount); }
};

// Writes a BMP file anew: file header, info header (pixels per metre = dpi x 10000 / 254), the
// palette (1 bit: black, white; 8 bits: 256 greys) and `rows` as they are. A failed write removes
// the file. `rows` holds height x RowStride bytes.
bool WriteBmpFile(const std::filesystem::path& path, const std::uint8_t* rows, std::uint32_t width,
                  std::uint32_t height, std::uint32_t xDpi, std::uint32_t yDpi, int bitType);

// The current image: the last bitmap file or page selected and its info header.
struct CurrentImage {
  std::filesystem::path path;  // empty for a page held in memory
  BITMAPINFOHEADER header{};
  std::vector<std::uint8_t> rows;  // a page held in memory: the bitmap file's rows
  bool inMemory = false;
};
const CurrentImage& CurrentBitmap();
// No current image any more (its folder is gone).
void ForgetCurrentBitmap();

// Reads the file's info header as the current image; false (nothing changed) when the file is
// no bitmap file of ours.
bool SelectCurrentBitmap(const std::filesystem::path& path);
// Makes `page` (1, 8 or 24 bits) the current image, held in memory with the header its bitmap
// file would have; false (nothing changed) when it would not fit a bitmap file.
bool SelectCurrentPage(PageBitmap&& page);
// Copies `bytes` of the in-memory image's rows from `offset`; false when no image is held in
// memory or it holds fewer.
bool CopyCurrentRows(std::size_t offset, void* out, std::size_t bytes);
// Frees the in-memory image's rows once they have been delivered; the header stays.
void ReleaseCurrentRows();

// Loads the current image as a packed DIB (info header, palette, rows) in a fixed global
// block, replacing one loaded before; nullptr when it cannot be read (or its rows were released).
HGLOBAL LoadCurrentDib();
// Hands the loaded DIB over to the caller (who frees it); nullptr when none is loaded.
HGLOBAL TakeCurrentDib();
// Frees a loaded DIB that nobody took.
void FreeDib();
// Reverses the order of the loaded DIB's rows.
void FlipDibRows();
// Writes the loaded DIB as a BMP file; a failed write removes the file. The DIB is freed in
// every case.
bool WriteDibFile(const std::filesystem::path& path);

}  // namespace tavds
