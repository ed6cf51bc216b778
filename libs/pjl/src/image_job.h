#pragma once

// The image exchange context of the process's job (g_pBkImgXChg) and its job record.
#include <cstddef>
#include <memory>
#include <vector>

#include "tavpjlkit/tavpjlkit.h"
#include "temp_file.h"

namespace pjlkit {

struct BookFileEntry {
  int pageNumber = 0;
  std::size_t pageSize = 0;  // bytes of the page's rows
  TempFile file;             // the bitmap file header, then the rows
  PAGEINFO info{};
  PAGEHEADER header{};
};

struct JobRecord {
  std::size_t pageSize = 0;
  int totalPages = 0;
  std::size_t blockSize = 0;
  std::size_t widthBytes = 0;
  std::vector<std::unique_ptr<BookFileEntry>> booklet;  // in page order
  TempFile tiffFile, rotationFile, mmrFile;
  std::vector<BYTE> bitmap;  // pBitMap: the work buffer of turned rows, kept from page to page
  alignas(8) BYTE tiffState[TAVSEALR_TIFF_STATE_SIZE]{};
  alignas(8) BYTE mmrState[TAVSEALR_FAX_STATE_SIZE]{};
  alignas(8) BYTE rotateState[TAVSEALR_ROTATE_STATE_SIZE]{};
  PAGEINFO info{};
  PAGEHEADER header{};
  PAGEBITMAPFILEHEADER bitmapHeader{};
};

// Row bytes of a page `width` pixels wide.
constexpr std::size_t RowBytes(long width) { return ((static_cast<std::size_t>(width) + 15) / 16) * 2; }

// Bytes coded per encoder pass.
std::size_t BlockSizeFor(std::size_t widthBytes, int incomingCoding, std::size_t pageSize);

// Whether a page with `rotate` and `paper` is turned right (else left).
bool TurnsRight(SHORT rotate, SHORT paper);

// Turns the rows in `file` (rows of the unturned page) and codes them with FaxEncodeOut or
// TiffEncodeOut, `blockSize` bytes at a time into `work`. `height` and `width` are the turned
// page's. False when the encoder fails.
bool CodeTurnedRows(TempFile& file, bool right, LONG height, LONG width, std::size_t blockSize, BYTE* rotateState,
                    BYTE* encoderState, BOOL (*encodeOut)(void*, const BYTE*, LONG), std::vector<BYTE>& work);

// Booklet (MultPagePrint 9 on a printer page): adds a page entry and its file, numbered from 1
// within the booklet.
bool AddBookletPage(JobRecord& job, const BYTE* rows);
// Codes and sends every side of the booklet collected so far (with the job's stored records of
// its last page), then empties it. FALSE when a side failed.
BOOL BookletSend(JobRecord& job);

}  // namespace pjlkit
