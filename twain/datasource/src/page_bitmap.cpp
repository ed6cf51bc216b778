/*
 * Holds the current image and turns it into bitmap files and device-independent bitmaps (DIBs). An
 * image is selected either as a bitmap file, of which only the headers are kept, or as a decoded
 * page whose rows are moved in. LoadCurrentDib then builds a separate global memory copy, which
 * can be flipped and is finally taken by the caller or written to a file. Image and DIB are
 * module-wide and unlocked, so calls must not overlap.
 */
#include "twain_datasource/page_bitmap.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace tavds {
namespace {

CurrentImage g_current;
// Owned here until TakeCurrentDib gives it away or FreeDib releases it.
HGLOBAL g_dib = nullptr;

// unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Rounds down: 600 dpi is 6000000 / 254 = 23622. Dpi in the image triplets rounds up to get 600
// back.
LONG PelsPerMetre(std::uint32_t dpi) { return static_cast<LONG>(std::uint64_t{dpi} * 10000 / 254); }

DWORD PaletteEntries(int bitCount) { return bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0; }

// Writes `parts` in order to a new file; removes it when any write fails.
bool WriteWhole(const std::filesystem::path& path, std::initializer_list<std::pair<const void*, std::size_t>> parts) {
  bool written = false;
  {
    // The inner scope closes the file before the removal below, as Windows does not delete a file
    // that is still open this way.
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    written = true;
    for (const auto& [data, size] : parts)
      if (size != 0 && std::fwrite(data, 1, size, file.get()) != size) written = false;
    // Buffered data may fail only when flushed, for instance on a full disk, so the flush counts
    // as a write.
    if (std::fflush(file.get()) != 0) written = false;
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return written;
}

// The palette entries of `bitCount` (1 bit: black, white; 8 bits: 256 greys; 24 bits: none).
void WritePalette(int bitCount, std::uint8_t* palette) {
  const DWORD colours = PaletteEntries(bitCount);
  for (DWORD i = 0; i < colours; ++i) {
    // Sets blue, green and red alike: 2 entries give 0 and 255, 256 entries give i. With no
    // entries the loop does not run, so the divisor is never -1.
    std::memset(palette + 4 * i, static_cast<int>(i * 255 / (colours - 1)), 3);
    palette[4 * i + 3] = 0;
  }
}

// The file and info headers of a bitmap file of the page; false when its pixels would not fit one.
bool MakeHeaders(std::uint32_t width, std::uint32_t height, std::uint32_t xDpi, std::uint32_t yDpi, int bitCount,
                 BITMAPFILEHEADER& file, BITMAPINFOHEADER& info) {
  const DWORD colours = PaletteEntries(bitCount);
  const std::uint64_t imageSize = std::uint64_t{RowStride(width, bitCount)} * height;
  // Leaves room for the headers and the largest palette, so that the 32-bit file size below cannot
  // wrap.
  if (imageSize > UINT32_MAX - 54 - 4 * 256) return false;
  file = BITMAPFILEHEADER{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = 54 + 4 * colours;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + imageSize);
  info = BITMAPINFOHEADER{};
  info.biSize = sizeof info;
  info.biWidth = static_cast<LONG>(width);
  info.biHeight = static_cast<LONG>(height);
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(bitCount);
  info.biSizeImage = static_cast<DWORD>(imageSize);
  info.biXPelsPerMeter = PelsPerMetre(xDpi);
  info.biYPelsPerMeter = PelsPerMetre(yDpi);
  info.biClrUsed = colours;
  return true;
}

}  // namespace

void FreeDib() {
  if (g_dib != nullptr) GlobalFree(g_dib);
  g_dib = nullptr;
}

// Rows are padded to 4 bytes. A width of 101 takes 16 bytes at 1 bit, 104 at 8 bits and 304 at 24
// bits (303 used). Computed in 64 bits so that 3 * width cannot overflow.
std::size_t RowStride(std::uint32_t width, int bitCount) {
  const std::uint64_t w = width;
  if (bitCount == 1) return static_cast<std::size_t>((w + 31) / 32 * 4);
  if (bitCount == 8) return static_cast<std::size_t>((w + 3) / 4 * 4);
  return static_cast<std::size_t>((3 * w + 3) / 4 * 4);
}

int BitCountOf(int bitType) { return bitType == kBits1 ? 1 : bitType == kBits8 ? 8 : 24; }

// `rows` must hold height rows of RowStride bytes each, as the whole image size is written from
// it. They go out in the order given.
bool WriteBmpFile(const std::filesystem::path& path, const std::uint8_t* rows, std::uint32_t width,
                  std::uint32_t height, std::uint32_t xDpi, std::uint32_t yDpi, int bitType) {
  const int bitCount = BitCountOf(bitType);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  if (!MakeHeaders(width, height, xDpi, yDpi, bitCount, file, info)) return false;
  std::vector<std::uint8_t> palette(4 * info.biClrUsed);
  WritePalette(bitCount, palette.data());
  return WriteWhole(path, {{&file, sizeof file},
                           {&info, sizeof info},
                           {palette.data(), palette.size()},
                           {rows, static_cast<std::size_t>(info.biSizeImage)}});
}

// A reference to the live record: its contents change when another image is selected or the
// current one is forgotten.
const CurrentImage& CurrentBitmap() { return g_current; }

void ForgetCurrentBitmap() {
  FreeDib();
  g_current = CurrentImage{};
}

// Reads only the headers; the pixels stay in the file, which must therefore remain in place until
// the transfer. On failure the earlier selection is kept.
bool SelectCurrentBitmap(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  BITMAPFILEHEADER head{};
  BITMAPINFOHEADER info{};
  if (!file || std::fread(&head, sizeof head, 1, file.get()) != 1 || std::fread(&info, sizeof info, 1, file.get()) != 1)
    return false;
  // Later code works out the pixel offset and row size from this header alone, so palette and
  // image size must match exactly what MakeHeaders would write.
  const bool sound = head.bfType == 0x4D42 && info.biSize == sizeof info && info.biWidth > 0 && info.biHeight > 0 &&
                     (info.biBitCount == 1 || info.biBitCount == 8 || info.biBitCount == 24) &&
                     info.biClrUsed == PaletteEntries(info.biBitCount) &&
                     info.biSizeImage == RowStride(static_cast<std::uint32_t>(info.biWidth), info.biBitCount) *
                                             static_cast<std::uint64_t>(info.biHeight);
  if (!sound) return false;
  g_current = CurrentImage{.path = path, .header = info};
  return true;
}

// Takes over the page's rows without copying them. Their size must be exactly stride times height;
// when refused, the page keeps its rows and the earlier selection stands.
bool SelectCurrentPage(PageBitmap&& page) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  if (page.width == 0 || page.height == 0 ||
      !MakeHeaders(page.width, page.height, page.xDpi, page.yDpi, page.bitCount, file, info) ||
      page.rows.size() != info.biSizeImage)
    return false;
  g_current = CurrentImage{.header = info, .rows = std::move(page.rows), .inMemory = true};
  return true;
}

bool CopyCurrentRows(std::size_t offset, void* out, std::size_t bytes) {
  const std::vector<std::uint8_t>& rows = g_current.rows;
  // Comparing with what is left after the offset avoids a sum that could overflow.
  if (!g_current.inMemory || offset > rows.size() || bytes > rows.size() - offset) return false;
  std::memcpy(out, rows.data() + offset, bytes);
  return true;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The header
// stays, so the image can still be described but no longer loaded.
void ReleaseCurrentRows() { std::vector<std::uint8_t>().swap(g_current.rows); }

// Builds the DIB as one block: info header, palette, rows. A 24-bit image of 101 by 10 takes 40 +
// 0 + 3040 = 3080 bytes. The handle returned is still owned here; TakeCurrentDib passes on
// ownership.
HGLOBAL LoadCurrentDib() {
  FreeDib();
  const BITMAPINFOHEADER& info = g_current.header;
  if (g_current.path.empty() && !g_current.inMemory) return nullptr;
  const std::size_t paletteBytes = 4 * std::size_t{info.biClrUsed};
  const std::size_t bytes = sizeof info + paletteBytes + info.biSizeImage;
  File file;
  if (!g_current.inMemory) {
    file.reset(std::fopen(g_current.path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), sizeof(BITMAPFILEHEADER), SEEK_SET) != 0) return nullptr;
  } else if (g_current.rows.size() != info.biSizeImage) {
    return nullptr;  // delivered and released
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
  if (block == nullptr) return nullptr;
  auto* data = static_cast<std::uint8_t*>(GlobalLock(block));
  bool read = true;
  // In a file these three parts follow the file header in the same order, so one read fills the
  // block.
  if (file) {
    read = std::fread(data, 1, bytes, file.get()) == bytes;
  } else {
    std::memcpy(data, &info, sizeof info);
    WritePalette(info.biBitCount, data + sizeof info);
    std::memcpy(data + sizeof info + paletteBytes, g_current.rows.data(), info.biSizeImage);
  }
  GlobalUnlock(block);
  if (!read) {
    GlobalFree(block);
    return nullptr;
  }
  g_dib = block;
  return g_dib;
}

// The caller becomes the owner and must free the handle; null when nothing is loaded.
HGLOBAL TakeCurrentDib() { return std::exchange(g_dib, nullptr); }

void FlipDibRows() {
  if (g_dib == nullptr) return;
  auto* dib = static_cast<std::uint8_t*>(GlobalLock(g_dib));
  BITMAPINFOHEADER info;
  std::memcpy(&info, dib, sizeof info);
  if (info.biHeight > 0) {
    const std::size_t rowSize = info.biSizeImage / static_cast<std::uint32_t>(info.biHeight);
    std::uint8_t* rows = dib + sizeof info + 4 * std::size_t{info.biClrUsed};
    std::vector<std::uint8_t> swap(rowSize);
    // Swaps outer rows inwards; with an odd height the middle row stays: of 5 rows, 0 and 4 then 1
    // and 3 change places. A second call would undo the first.
    for (LONG i = 0; i < info.biHeight / 2; ++i) {
      std::uint8_t* top = rows + rowSize * i;
      std::uint8_t* bottom = rows + rowSize * (info.biHeight - 1 - i);
      std::memcpy(swap.data(), top, rowSize);
      std::memcpy(top, bottom, rowSize);
      std::memcpy(bottom, swap.data(), rowSize);
    }
  }
  GlobalUnlock(g_dib);
}

bool WriteDibFile(const std::filesystem::path& path) {
  if (g_dib == nullptr) return false;
  const std::size_t bytes = GlobalSize(g_dib);
  const void* dib = GlobalLock(g_dib);
  BITMAPINFOHEADER info;
  std::memcpy(&info, dib, sizeof info);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // Headers plus palette: 62 for 1 bit, 1078 for 8 bits, 54 for 24 bits.
  file.bfOffBits = static_cast<DWORD>(54 + (info.biBitCount == 24 ? 0 : 4u << info.biBitCount));
  file.bfSize = static_cast<DWORD>(sizeof file + bytes);
  const bool written = WriteWhole(path, {{&file, sizeof file}, {dib, bytes}});
  GlobalUnlock(g_dib);
  // The DIB is used up even when the write failed, so another attempt has to load it again.
  FreeDib();
  return written;
}

}  // namespace tavds
