// Booklet printing: the pages of a booklet job wait in files until the job ends, then are put
// two by two on the sides of a folded booklet, turned as needed, coded and sent.
#include <algorithm>
#include <cstring>

#include "debug_log.h"
#include "image_job.h"
#include "pjl_context.h"

namespace pjlkit {
namespace {

BYTE ReversedBits(BYTE b) {
  b = static_cast<BYTE>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
  b = static_cast<BYTE>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
  return static_cast<BYTE>(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
}

// A whole side turned by 180 degrees: the rows in reverse order, each with its pixels in reverse
// order. A row's padding (the bits past `width`) stays on its right, as white.
void TurnHalfway(std::vector<BYTE>& bytes, std::size_t width, std::size_t widthBytes) {
  std::reverse(bytes.begin(), bytes.end());
  for (BYTE& b : bytes) b = ReversedBits(b);
  // Reversed, each row starts with its padding: move its pixels left by the padding's width.
  const std::size_t padding = widthBytes * 8 - width;
  const std::size_t byteShift = padding / 8, bitShift = padding % 8;
  if (padding == 0) return;
  for (std::size_t row = 0; row + widthBytes <= bytes.size(); row += widthBytes) {
    BYTE* r = bytes.data() + row;
    const auto at = [&](std::size_t i) -> unsigned { return i < widthBytes ? r[i] : 0xFFu; };
    for (std::size_t i = 0; i < widthBytes; ++i)
      r[i] = static_cast<BYTE>((at(i + byteShift) << bitShift) | (at(i + byteShift + 1) >> (8 - bitShift)));
  }
}

BookFileEntry* FindPage(JobRecord& job, int pageNumber) {
  for (auto& entry : job.booklet)
    if (entry->pageNumber == pageNumber) return entry.get();
  return nullptr;
}

// SendBookletData: codes side `side` of `first` and `second` (or a blank half) and sends it;
// the side's data length, 0 when it failed.
std::size_t SendBookletData(JobRecord& job, BookFileEntry* first, BookFileEntry* second, int side) {
  if (first == nullptr) return 0;
  TempFile sideFile, turnedFile, mmr;
  if (!sideFile.Create("Tmp") || !turnedFile.Create("18R")) return 0;

  PAGEHEADER& header = first->header;
  if (first->info.BmpRotate != 0) std::swap(header.Width, header.Height);
  // The side's page lines go out with the job's stored records: they carry the size it is coded at.
  job.header.Width = header.Width;
  job.header.Height = header.Height;
  const std::size_t widthBytes = RowBytes(header.Width);
  const std::size_t blockSize = std::min(BlockSizeFor(widthBytes, header.Coding, 0), first->pageSize);
  std::vector<BYTE> block(blockSize), other(blockSize);

  if (!mmr.Create("Mmr")) return 0;
  if (!FaxEncodeInit(job.mmrState, header.Width, header.Height, TAVSEALR_WHITE_LEVEL,
                     static_cast<USHORT>(header.Coding), static_cast<USHORT>(header.Resolution), &WriteCallback,
                     &ReadCallback, &SeekCallback, mmr.Handle()))
    return 0;
  bool ok = first->file.Reopen() && first->file.ReadAll(&job.bitmapHeader, sizeof job.bitmapHeader);
  if (ok && second != nullptr) {
    if (second->pageSize != first->pageSize) {
      debuglog::Line("SendBookletData: Not Seme PageSize (%zu, %zu)\n", first->pageSize, second->pageSize);
      ok = false;
    } else {
      ok = second->file.Reopen() && second->file.ReadAll(&job.bitmapHeader, sizeof job.bitmapHeader);
    }
  }

  // Both halves on one side: a pixel stays white only where both pages are white.
  std::vector<BYTE> whole;
  for (std::size_t done = 0; ok && done < first->pageSize;) {
    const std::size_t n = std::min(blockSize, first->pageSize - done);
    ok = first->file.ReadAll(block.data(), n);
    if (ok && second != nullptr) {
      ok = second->file.ReadAll(other.data(), n);
      for (std::size_t i = 0; ok && i < n; ++i) block[i] &= other[i];
    }
    ok = ok && sideFile.WriteAll(block.data(), n) && turnedFile.WriteAll(block.data(), n);
    done += n;
  }
  first->file.Close();
  if (second != nullptr) second->file.Close();

  if (ok && side % 2 == 0 && job.header.Orient == 0) {
    whole.resize(first->pageSize);
    ok = sideFile.Rewind() && sideFile.ReadAll(whole.data(), whole.size());
    // The side file holds the rows as the pages came, before any quarter turn.
    const long sourceWidth = first->info.BmpRotate != 0 ? header.Height : header.Width;
    TurnHalfway(whole, static_cast<std::size_t>(sourceWidth), RowBytes(sourceWidth));
    ok = ok && turnedFile.Rewind() && turnedFile.WriteAll(whole.data(), whole.size());
    whole = {};
  }
  if (ok && first->info.BmpRotate != 0) {
    ok = CodeTurnedRows(turnedFile, TurnsRight(first->info.BmpRotate, header.Paper), header.Height, header.Width,
                        blockSize, job.rotateState, job.mmrState, &FaxEncodeOut, job.bitmap);
  } else if (ok) {
    ok = turnedFile.Rewind();
    for (std::size_t done = 0; ok && done + widthBytes <= first->pageSize;) {
      const std::size_t n = std::min(blockSize, first->pageSize - done) / widthBytes * widthBytes;
      ok = turnedFile.ReadAll(block.data(), n) &&
           FaxEncodeOut(job.mmrState, block.data(), static_cast<LONG>(n / widthBytes));
      done += n;
    }
  }
  sideFile.Remove();
  turnedFile.Remove();
  ok = FaxEncodeFree(job.mmrState) && ok;
  if (!ok) return 0;
  mmr.Close();
  SetPjlCmd(&job.info, &job.header, FALSE);
  return ReadFileSetPjlCmd(mmr.Path()).length;
}

}  // namespace

bool AddBookletPage(JobRecord& job, const BYTE* rows) {
  auto entry = std::make_unique<BookFileEntry>();
  entry->pageNumber = static_cast<int>(job.booklet.size()) + 1;
  entry->pageSize = job.pageSize;
  entry->info = job.info;
  entry->header = job.header;
  const bool ok = entry->file.Create("Tif") && entry->file.WriteAll(&job.bitmapHeader, sizeof job.bitmapHeader) &&
                  entry->file.WriteAll(rows, job.pageSize);
  if (!ok) {
    debuglog::Line("XChgImage: booklet page %d cannot be kept; the booklet is dropped\n", job.totalPages);
    job.booklet.clear();  // AllDeleteBookFileList
    return false;
  }
  entry->file.Close();
  job.booklet.push_back(std::move(entry));
  return true;
}

BOOL BookletSend(JobRecord& job) {
  const int totalPages = static_cast<int>(job.booklet.size());
  const int maxPage = (totalPages + 3) / 4 * 4;
  const int sides = totalPages == 1 ? 1 : maxPage / 2;
  std::size_t result = 0;
  for (int side = 1; side <= sides; ++side) {
    const int secondPage = maxPage - side + 1;
    result =
        SendBookletData(job, FindPage(job, side), secondPage <= totalPages ? FindPage(job, secondPage) : nullptr, side);
    debuglog::Line("BookletSend: side %d of %d, %zu bytes\n", side, sides, result);
    if (result == 0) break;
  }
  job.booklet.clear();
  return result != 0 ? TRUE : FALSE;
}

}  // namespace pjlkit
