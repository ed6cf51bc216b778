// Any bytes as an image source (format, size, row step and region from the first bytes, the bits
// after them) and as rows for the run-length encoder: nothing is read outside the bitmap, the
// encoder stays below its limit, and what it writes decodes to the rows.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "kodoxl/xl_raster.h"

namespace {

// The rows back from the run-length form; false when it is malformed.
bool Decode(const BYTE* data, std::size_t size, std::vector<BYTE>& rows) {
  for (std::size_t i = 0; i < size;) {
    const BYTE control = data[i++];
    if (control < 128) {
      if (i + control + 1 > size) return false;
      rows.insert(rows.end(), data + i, data + i + control + 1);
      i += control + 1;
    } else if (control > 128) {
      if (i >= size) return false;
      rows.insert(rows.end(), std::size_t(257 - control), data[i++]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const std::vector<BYTE> rows(data + 12, data + size);
  const uint32_t rowLength = 1 + data[0] % 64;
  const uint32_t count = uint32_t(rows.size() / rowLength);
  std::vector<BYTE> packed(rows.size() + 1);
  const uint32_t limit = uint32_t(rows.size()) + data[1] % 2;
  const int32_t packedSize = kodoxl::CompressXlRle(rows.data(), packed.data(), limit, rowLength, count);
  if (packedSize >= 0) {
    std::vector<BYTE> decoded;
    if ((count > 0 && uint32_t(packedSize) >= limit) || !Decode(packed.data(), std::size_t(packedSize), decoded) ||
        !std::equal(decoded.begin(), decoded.end(), rows.begin(), rows.begin() + std::ptrdiff_t(rowLength * count)))
      std::abort();
  }

  static constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP, BMF_4RLE};
  SURFOBJ surface{};
  surface.iBitmapFormat = kFormats[data[2] % 7];
  surface.sizlBitmap = {LONG(data[3] % 40), LONG(data[4] % 40)};
  surface.lDelta = LONG(data[5] % 130);
  if (uint64_t(surface.lDelta) * uint64_t(surface.sizlBitmap.cy) > rows.size()) return 0;
  surface.pvBits = surface.pvScan0 = const_cast<BYTE*>(rows.data());
  ULONG table[4] = {0, 0xFFFFFF, 0x0000FF, 0x808080};
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 4, table};
  const RECTL region{LONG(int8_t(data[6])), LONG(int8_t(data[7])), LONG(int8_t(data[8])), LONG(int8_t(data[9]))};
  kodoxl::XlImageRows image;
  if (kodoxl::ReadXlImageRows(&surface, &translation, region, data[10] & 1, image) &&
      image.data.size() != std::size_t(image.rowLength) * image.rows)
    std::abort();
  return 0;
}
