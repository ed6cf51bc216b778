// The one-bit BMP files the page writer reads.
#include <cstring>
#include <fstream>
#include <new>

#include "fax_state.h"
#include "leafwright/fax_page_writer.h"

namespace leafwright {

namespace {

// File header (14 bytes), information header (40) and two palette entries (8).
constexpr std::size_t kPixelOffset = 62;

// Assembles little-endian bytes one at a time, so neither host byte order nor alignment matters:
// 3E 00 00 00 gives 62. Four readable bytes are the caller's duty.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Checks the headers and fills all of `bitmap` but its pixels; the pixel byte count, or 0 with
// `error` set.
std::size_t ParseHeaders(std::span<const std::uint8_t> head, std::uint64_t fileSize, FaxBitmap& bitmap,
                         std::string& error) {
  // Set first so that each early return reports a bad bitmap; cleared only after the last check.
  error = kFaxErrorBadBitmap;
  if (head.size() < kPixelOffset || head[0] != 'B' || head[1] != 'M') return 0;
  const std::uint8_t* info = head.data() + 14;
  // Read as signed, since a BMP stored top row first has a negative height, which the range check
  // below turns away.
  const auto width = static_cast<std::int32_t>(U32(info + 4));
  const auto height = static_cast<std::int32_t>(U32(info + 8));
  const std::uint32_t colours = U32(info + 32);
  // Accepts only an uncompressed single-plane, one-bit image whose pixels directly follow the
  // palette; a colour count of 0 means the full two entries.
  if (U32(head.data() + 10) != kPixelOffset || U32(info) != 40 || U16(info + 12) != 1 || U16(info + 14) != 1 ||
      U32(info + 16) != 0 || (colours != 0 && colours != 2))
    return 0;
  if (width <= 0 || height <= 0 || std::uint32_t(width) > kMaxFaxSide || std::uint32_t(height) > kMaxFaxSide) return 0;
  const std::uint64_t pixelBytes = FaxRowBytes(std::uint32_t(width)) * std::uint64_t(height);
  if (fileSize < kPixelOffset + pixelBytes) return 0;
  // The first palette entry, at 14 + 40, is the colour of 0 bits. If it is black, white is all
  // ones (0xFF), otherwise 0x00; the second entry is not consulted.
  const std::uint8_t* black = head.data() + 54;
  bitmap.width = std::uint32_t(width);
  bitmap.height = std::uint32_t(height);
  bitmap.resolution = kFaxResolution;
  bitmap.whiteByte = black[0] == 0 && black[1] == 0 && black[2] == 0 ? 0xFF : 0x00;
  error.clear();
  return static_cast<std::size_t>(pixelBytes);
}

}  // namespace

std::string ParseBitmapFile(std::span<const std::uint8_t> file, FaxBitmap& bitmap) {
  std::string error;
  // The header span is cut to 62 bytes, so the full size goes along separately for the pixel
  // length check.
  const std::size_t pixelBytes =
      ParseHeaders(file.first(std::min(file.size(), kPixelOffset)), file.size(), bitmap, error);
  if (!error.empty()) return error;
  try {
    // The size check in ParseHeaders keeps this range inside `file`; bytes after the pixels are
    // ignored.
    bitmap.pixels.assign(file.begin() + kPixelOffset, file.begin() + std::ptrdiff_t(kPixelOffset + pixelBytes));
  } catch (const std::bad_alloc&) {
    return kFaxErrorNoBuffer;
  }
  return {};
}

bool LoadBitmapFile(const std::filesystem::path& path, FaxBitmap& bitmap) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(path, ec);
  if (!in || ec) return fax::Fail(kFaxErrorNoBitmap);
  std::uint8_t head[kPixelOffset] = {};
  in.read(reinterpret_cast<char*>(head), kPixelOffset);
  std::string error;
  // A file shorter than the headers yields a smaller count here, which ParseHeaders rejects.
  const std::size_t pixelBytes = ParseHeaders({head, std::size_t(in.gcount())}, fileSize, bitmap, error);
  if (!error.empty()) return fax::Fail(error.c_str());
  try {
    bitmap.pixels.resize(pixelBytes);
  } catch (const std::bad_alloc&) {
    return fax::Fail(kFaxErrorNoBuffer);
  }
  in.read(reinterpret_cast<char*>(bitmap.pixels.data()), std::streamsize(pixelBytes));
  // The file may have shrunk since its size was taken; the pixels are dropped so no partly read
  // image remains, though the other fields stay set.
  if (std::size_t(in.gcount()) != pixelBytes) {
    bitmap.pixels = {};
    return fax::Fail(kFaxErrorBadBitmap);
  }
  return true;
}

}  // namespace leafwright
