// A run-length compressed source of any bytes stretched by any rectangles onto a small page:
// nothing is read beyond the source's bytes, and no pixel outside the clip changes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driverrecord/stored_records.h"
#include "halftone.h"
#include "stretch.h"

namespace {

// Input: one flag byte (bit 0 RLE4, bit 1 top-down, bit 2 text mode), ten 32-bit values (sw,
// sh, dw, dh, sx, sy, dx, dy, clip left and top), then the compressed data.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::int32_t Value() {
    std::int32_t v = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qx71xpgd;
  if (size < 1) return 0;
  static const auto table = BuildHalftoneTable(driverrecord::BuiltInDitherDefinition());
  const std::uint8_t flags = data[0];
  Reader in{data + 1, size - 1};
  LONG v[10];
  for (LONG& value : v) value = in.Value();
  // The compressed bytes in a buffer of their own size, so reading past them is caught.
  std::vector<BYTE> source(in.data, in.data + in.size);
  const bool rle4 = flags & 1;
  const StretchHeader header{
      40, 0, flags & 2 ? -16 : 16, 1, WORD(rle4 ? 4 : 8), rle4 ? BI_RLE4 : BI_RLE8, DWORD(source.size()), 96, 96,
      16, 0};
  static const ULONG palette[16] = {0x000000, 0xFFFFFF, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0x404040, 0xC0C0C0,
                                    0x123456, 0x654321, 0xABCDEF, 0xFEDCBA, 0x0F0F0F, 0xF0F0F0, 0x777777, 0x999999};
  constexpr LONG kWidth = 64, kHeight = 48;
  PageRecord page{};
  page.BitmapWidth = kWidth;
  page.BitmapHeight = kHeight;
  page.RowBytes = kWidth / 8;
  page.Resolution = 600;
  std::vector<BYTE> bits(kWidth / 8 * kHeight, 0x5A), before;
  before = bits;
  const BlitTarget target{0, kWidth, kHeight, kWidth / 8, 1, 1, bits.data()};
  const RECTL clip{v[8] & 63, v[9] % 48 < 0 ? 0 : v[9] % 48, 40, 40};
  BlitColours colours{};
  colours.TextMode = flags & 4 ? 1 : 0;
  StretchDIB(target, page, v[6], v[7], v[2], v[3], v[4], v[5], v[0], v[1], source.empty() ? nullptr : source.data(),
             header, 0xCC0020, nullptr, &colours, clip, palette, *table);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      const std::size_t at = std::size_t(y) * (kWidth / 8) + x / 8;
      const BYTE bit = BYTE(0x80 >> (x % 8));
      if (!inside && (bits[at] & bit) != (before[at] & bit)) std::abort();
    }
  return 0;
}
