// Images: the source region read into grey or index rows, the run-length encoder, and the image
// operators.
#include "kodoxl/xl_raster.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing_operators.h"
#include "platformgdi/engine.h"

namespace kodoxl {
namespace {

// Draws a bitmap region as a PCL XL image. ReadXlImageRows clips the region and turns it into
// padded rows, palette indexes up to 8 bits a pixel and greys above that; CompressXlRle then packs
// those rows. WriteXlImage ties them together: it reads first, so that a bad source fails before
// anything is written, then sends colour space, cursor, image header and data in that order.
// Packed data is used only when it is smaller than the plain rows.
constexpr BYTE kCompressNone = 0, kCompressRle = 1, kPadMultiple = 4;
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr uint32_t kMaxRepeat = 127;  // a repeat's control byte is 257 - count, at least 130

// The row must be zeroed beforehand, since the 4-bit case only ORs nibbles into it.
void ReadRow(const BYTE* source, int bits, LONG left, uint32_t width, XLATEOBJ* translation, BYTE* row) {
  switch (bits) {
    case 1: {
      // Whole bytes, shifted when the region starts inside one; the bits past the width stay 0.
      const BYTE* from = source + left / 8;
      const unsigned shift = unsigned(left % 8);
      const uint32_t bytes = (width + 7) / 8;
      // Keeps the shifted copy from reading past the region. With left 5 and width 3 the pixels
      // lie in one byte, so lastByte is 0 and from[1] is left alone; with width 8 it is 1 and the
      // second byte supplies the low five bits.
      const uint64_t lastByte = (uint64_t(left) + width - 1) / 8 - uint64_t(left) / 8;  // the last one read
      if (shift == 0) {
        std::memcpy(row, from, bytes);
      } else {
        for (uint32_t k = 0; k < bytes; ++k)
          row[k] = BYTE(from[k] << shift | (k + 1 <= lastByte ? from[k + 1] >> (8 - shift) : 0));
      }
      // With width 10 the second byte holds two pixels, and the mask 0xC0 clears the other six
      // bits. Stray bits would also spoil the comparison of equal rows.
      if (width % 8 != 0) row[bytes - 1] &= BYTE(0xFF << (8 - width % 8));
      break;
    }
    case 4:
      for (uint32_t x = 0; x < width; ++x) {
        const uint64_t at = uint64_t(left) + x;
        const BYTE nibble = (at % 2) ? source[at / 2] & 0x0F : source[at / 2] >> 4;
        row[x / 2] |= BYTE((x % 2) ? nibble : nibble << 4);
      }
      break;
    case 8:
      std::memcpy(row, source + left, width);
      break;
    case 16:
      for (uint32_t x = 0; x < width; ++x) {
        const BYTE* p = source + 2 * (uint64_t(left) + x);
        // The layout of a 16-bit pixel is known only to the translation object, so each pixel goes
        // through it before it becomes grey.
        row[x] = XlGreyOfColor(XLATEOBJ_iXlate(translation, ULONG(p[0] | p[1] << 8)));
      }
      break;
    default: {
      const uint64_t step = uint64_t(bits / 8);
      const BYTE* p = source + uint64_t(left) * step;
      uint32_t x = 0;
      // Eight 24-bit pixels all white or all black at once: pages are mostly paper.
      for (; step == 3 && x + 8 <= width; x += 8, p += 24) {
        uint64_t words[3];
        std::memcpy(words, p, sizeof words);
        // All bits set or all clear means every colour byte is the same 255 or 0, so p[0] serves
        // as the grey of all eight pixels.
        if ((words[0] & words[1] & words[2]) == ~uint64_t(0) || (words[0] | words[1] | words[2]) == 0) {
          std::memset(row + x, p[0], 8);
          continue;
        }
        for (uint32_t k = 0; k < 8; ++k) row[x + k] = XlGrey(p[3 * k + 2], p[3 * k + 1], p[3 * k]);
      }
      // Takes the last pixels of a 24-bit row, up to seven, and whole rows of wider pixels, whose
      // bytes after the third are skipped.
      for (; x < width; ++x, p += step) row[x] = XlGrey(p[2], p[1], p[0]);
    }
  }
}

// Where the run of equal bytes that starts at `from` ends in a row of `length` bytes, eight bytes
// at a time.
uint32_t RunEnd(const BYTE* row, uint32_t from, uint32_t length) {
  const BYTE byte = row[from];
  // The multiplication copies the byte into all eight places, 0x2A giving 0x2A2A2A2A2A2A2A2A, so
  // the XOR below is zero exactly when eight bytes match.
  const uint64_t pattern = 0x0101010101010101ull * byte;
  uint32_t at = from + 1;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, row + at, 8);
    if (const uint64_t differ = word ^ pattern; differ != 0) {
      // The first differing byte in memory order.
      if constexpr (std::endian::native == std::endian::little)
        return at + uint32_t(std::countr_zero(differ) / 8);
      else
        return at + uint32_t(std::countl_zero(differ) / 8);
    }
  }
  while (at < length && row[at] == byte) ++at;
  return at;
}

}  // namespace

int32_t CompressXlRle(const BYTE* data, BYTE* output, uint32_t limit, uint32_t rowLength, uint32_t rows) {
  uint64_t out = 0;
  // Runs stop at the end of a row, even when the next row starts with the same byte.
  for (uint32_t r = 0; r < rows && rowLength > 0; ++r) {
    const BYTE* row = data + uint64_t(r) * rowLength;
    // Each run of one byte value goes as repeats of at most 127, a lone byte as a one-byte literal;
    // the output must stay below the limit.
    for (uint32_t i = 0; i < rowLength;) {
      const BYTE byte = row[i];
      const uint32_t end = RunEnd(row, i, rowLength);
      for (uint32_t run = end - i; run > 0;) {
        // Returns -1 as soon as the next pair would reach the limit. With a limit of 4 one pair
        // fits and a second fails, so a result of equal size is refused too.
        if (out + 2 >= limit) return -1;
        const uint32_t piece = std::min(run, kMaxRepeat);
        // A run of 300 goes as pieces of 127, 127 and 46, with control bytes 130, 130 and 211.
        output[out++] = piece == 1 ? 0 : BYTE(257 - piece);
        output[out++] = byte;
        run -= piece;
      }
      i = end;
    }
  }
  return int32_t(out);
}

bool ReadXlImageRows(SURFOBJ* source, XLATEOBJ* translation, RECTL region, bool bottomUp, XlImageRows& image) {
  image = {};
  if (source == nullptr) return false;
  const int bits = platform::gdi::BitsPerPixel(source->iBitmapFormat);
  if (bits == 0) return false;
  // The region's corners may come in either order; they are sorted and then cut to the bitmap.
  const LONG left = std::max<LONG>(std::min(region.left, region.right), 0);
  const LONG right = std::min<LONG>(std::max(region.left, region.right), source->sizlBitmap.cx);
  const LONG top = std::max<LONG>(std::min(region.top, region.bottom), 0);
  const LONG bottom = std::min<LONG>(std::max(region.top, region.bottom), source->sizlBitmap.cy);
  // Nothing left after clipping is a success with no rows, which WriteXlImage answers with TRUE
  // and no output.
  if (right <= left || bottom <= top) return true;
  const auto width = uint32_t(right - left), height = uint32_t(bottom - top);
  // Width and rows are stored and sent as 16-bit values.
  if (width > 0xFFFF || height > 0xFFFF) return false;
  // The bitmap must hold its rows at the step it names.
  const uint64_t bitmapRow = (uint64_t(source->sizlBitmap.cx) * bits + 7) / 8;
  if (source->pvScan0 == nullptr || uint64_t(std::abs(int64_t(source->lDelta))) < bitmapRow) return false;

  image.colorMapping = bits <= 8 ? 1 : 0;
  image.colorDepth = bits == 1 ? 0 : bits == 4 ? 1 : 2;
  image.width = uint16_t(width);
  const uint32_t length = bits == 1 ? (width + 7) / 8 : bits == 4 ? (width + 1) / 2 : width;
  // Rows are padded to a multiple of four bytes, as kPadMultiple tells the printer: 5 bytes become
  // 8.
  image.rowLength = (length + 3) & ~3u;
  try {
    image.data.assign(uint64_t(image.rowLength) * height, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto* scan0 = static_cast<const BYTE*>(source->pvScan0);
  bool allEqual = true;
  for (uint32_t i = 0; i < height; ++i) {
    // A target with bottom above top is drawn upside down by reading the rows from last to first.
    const LONG y = bottomUp ? bottom - 1 - LONG(i) : top + LONG(i);
    BYTE* row = image.data.data() + uint64_t(i) * image.rowLength;
    // lDelta may be negative, with later rows lower in memory, so the offset is computed signed.
    ReadRow(scan0 + ptrdiff_t(y) * source->lDelta, bits, left, width, translation, row);
    if (i > 0 && allEqual) allEqual = std::memcmp(row, image.data.data(), image.rowLength) == 0;
  }
  // When every row equals the first, one row is enough, because the image is scaled to the
  // target's height. A plain area 600 rows high is sent as a single row.
  image.rows = uint16_t(allEqual ? 1 : height);
  image.data.resize(uint64_t(image.rowLength) * image.rows);
  return true;
}

std::vector<BYTE> XlImagePaletteGreys(XLATEOBJ* translation) {
  std::vector<BYTE> greys;
  if (translation == nullptr) return greys;
  std::vector<ULONG> colors;
  if (translation->pulXlate != nullptr && translation->cEntries > 0) {
    colors.assign(translation->pulXlate, translation->pulXlate + std::min(translation->cEntries, kMaxPaletteEntries));
  } else {
    const ULONG count = std::min(XLATEOBJ_cGetPalette(translation, XO_SRCPALETTE, 0, nullptr), kMaxPaletteEntries);
    colors.resize(count);
    // The second call's return value trims the list to the entries really filled in.
    colors.resize(XLATEOBJ_cGetPalette(translation, XO_SRCPALETTE, count, colors.data()));
  }
  for (ULONG color : colors) greys.push_back(XlGreyOfColor(color));
  return greys;
}

BOOL WriteXlImage(XlStream* stream, SURFOBJ* source, XLATEOBJ* translation, const RECTL& target, const RECTL& region) {
  XlImageRows image;
  if (!ReadXlImageRows(source, translation, region, target.bottom < target.top, image)) return FALSE;
  if (image.rows == 0) return TRUE;
  const uint32_t n = image.rowLength * image.rows;
  // Allocated before the first write, so that a shortage of memory leaves no half-written image in
  // the stream.
  std::unique_ptr<BYTE[]> packed(new (std::nothrow) BYTE[n]);
  if (!packed) return FALSE;

  if (image.colorMapping == 0) {
    XlSetColorSpaceGray(stream);
  } else {
    const std::vector<BYTE> greys = XlImagePaletteGreys(translation);
    if (!greys.empty()) XlSetColorSpacePalette(stream, greys.data(), uint16_t(greys.size()));
  }
  // The cursor goes to the smaller corner because the sizes below are absolute values; an
  // upside-down target was already handled by the row order.
  XlSetCursor(stream, int16_t(std::min(target.left, target.right)), int16_t(std::min(target.top, target.bottom)));
  XlBeginImage(stream, image.colorMapping, image.colorDepth, image.width, image.rows,
               uint16_t(std::abs(target.right - target.left)), uint16_t(std::abs(target.bottom - target.top)));
  const int32_t packedSize = CompressXlRle(image.data.data(), packed.get(), n, image.rowLength, image.rows);
  if (packedSize >= 0) {
    XlReadImage(stream, image.rows, kCompressRle, kPadMultiple, uint32_t(packedSize));
    XlWriteEmbeddedData(stream, packed.get(), uint32_t(packedSize));
  } else {
    XlReadImage(stream, image.rows, kCompressNone, kPadMultiple, n);
    XlWriteEmbeddedData(stream, image.data.data(), n);
  }
  XlEndImage(stream);
  return TRUE;
}

}  // namespace kodoxl
