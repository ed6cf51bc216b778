#include "kodo5e/stretch_halftone.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bitmap.h"

namespace kodo5e {

namespace {

// Extents beyond this are refused, so that the error terms below never overflow.
constexpr int64_t kMaxExtent = int64_t(1) << 28;

// The working record of one call.
struct StretchState {
  int32_t y;                  // current output row
  int32_t destLeft, pageRow;  // page x of column 0, page row of the matrix phase
  int32_t dstWidth, dstHeight, srcLeft, srcTop, srcWidth, srcHeight;
  int32_t xStep, yStep;  // size ratios, negative when that direction shrinks
  int32_t rowRepeat;
  int32_t yError, xRemainder, yRemainder, yDivisor;
  int32_t srcStride;
  uint32_t topDown;
};

int Grey(int red, int green, int blue) { return (6 * green + 3 * red + blue) / 10; }

int Modulo(int64_t value, int32_t divisor) {
  const int64_t r = value % divisor;
  return static_cast<int>(r < 0 ? r + divisor : r);
}

// The grey of source pixel `column` of a row of 1 to 16 bits; `tableGrey` holds the greys of the
// colour table.
template <int Bits>
inline int PixelGrey(const BYTE* row, int32_t column, const BYTE* tableGrey) {
  if constexpr (Bits == 1) {
    return tableGrey[(row[column >> 3] >> (7 - (column & 7))) & 1];
  } else if constexpr (Bits == 4) {
    return tableGrey[(row[column >> 1] >> ((column & 1) != 0 ? 0 : 4)) & 0xF];
  } else if constexpr (Bits == 8) {
    return tableGrey[row[column]];
  } else {
    static_assert(Bits == 16, "24 and 32 bit rows go through DirectRow");
    const unsigned v = row[2 * column] | unsigned(row[2 * column + 1]) << 8;
    return Grey(int((v >> 10) & 0x1F) * 8, int((v >> 5) & 0x1F) * 8, int(v & 0x1F) * 8);
  }
}

// The source column of each output column, the same for every row: with integer steps, each
// source column repeated (enlarging) or every so many taken (shrinking), the remainders spread
// by an error term. Fewer than dstWidth when the source's columns run out first.
std::vector<int32_t> SourceColumns(const StretchState& s) {
  std::vector<int32_t> columns;
  columns.reserve(std::size_t(s.dstWidth));
  int32_t x = 0, xError = s.xRemainder, sx = 0;
  if (s.xStep >= 1) {
    int32_t colRepeat = s.xStep;
    while (sx < s.srcWidth && x < s.dstWidth) {
      for (int32_t r = colRepeat; r > 0 && x < s.dstWidth; --r, ++x) columns.push_back(s.srcLeft + sx);
      xError += s.xRemainder;
      colRepeat = s.xStep;
      if (xError >= s.srcWidth) {
        ++colRepeat;
        xError -= s.srcWidth;
      }
      ++sx;
    }
  } else {
    while (sx < s.srcWidth && x < s.dstWidth) {
      columns.push_back(s.srcLeft + sx);
      ++x;
      xError += s.xRemainder;
      int32_t skip = -s.xStep;
      if (xError >= s.dstWidth) {
        ++skip;
        xError -= s.dstWidth;
      }
      sx += skip;
    }
  }
  return columns;
}

// The threshold cell of each output column in a matrix row: the phase is anchored to page x.
std::vector<BYTE> ColumnPhases(const StretchState& s, std::size_t count, int32_t width) {
  std::vector<BYTE> phases(count);
  for (std::size_t x = 0; x < count; ++x) phases[x] = BYTE(Modulo(int64_t(x) + s.destLeft, width));
  return phases;
}

// Makes one output row of `count` columns: `byteOf(i)` gives whole byte i (eight columns), `bitOf(x)`
// column x's bit (1 black) for the columns of a last partial byte, whose bits beyond keep their
// content.
template <class ByteOf, class BitOf>
void MakeRow(std::size_t count, BYTE* out, ByteOf&& byteOf, BitOf&& bitOf) {
  const std::size_t whole = count / 8, rest = count % 8;
  for (std::size_t i = 0; i < whole; ++i) out[i] = byteOf(i);
  if (rest == 0) return;
  unsigned v = 0;
  for (std::size_t k = 0; k < rest; ++k) v |= bitOf(8 * whole + k) << (7 - k);
  const BYTE mask = BYTE(0xFF << (8 - rest));
  out[whole] = BYTE((v & mask) | (out[whole] & ~mask));
}

// Walks the output rows from the first the source's order gives, each made by
// `makeRow(sourceRow, outputRow, again)` (`again`: the same source row made the row before) with
// s.pageRow at the row's page row.
template <class RowMaker>
void WalkRows(StretchState& s, const MonoImage& image, const BYTE* pixels, BYTE* output, RowMaker&& makeRow) {
  int64_t sourceOffset = int64_t(s.srcTop) * s.srcStride;
  int32_t consumed = 0;
  while (consumed < s.srcHeight) {
    bool again = false;
    while (s.rowRepeat != 0) {
      --s.rowRepeat;
      makeRow(pixels + sourceOffset, output + std::size_t(image.stride) * s.y, again);
      again = true;
      if (s.topDown != 0) {
        ++s.y;
        ++s.pageRow;
        if (s.y == s.dstHeight) s.y = -1;
      } else {
        --s.y;
        --s.pageRow;
      }
      if (s.y < 0) return;
    }
    int32_t advance;
    if (s.yStep > 0) {
      s.yError += s.yRemainder;
      s.rowRepeat = s.yStep;
      if (s.yError >= s.yDivisor) {
        ++s.rowRepeat;
        s.yError -= s.yDivisor;
      }
      advance = 1;
    } else {
      s.rowRepeat = 1;
      s.yError += s.yRemainder;
      advance = -s.yStep;
      if (s.yError >= s.yDivisor) {
        ++advance;
        s.yError -= s.yDivisor;
      }
    }
    consumed += advance;
    sourceOffset += int64_t(advance) * s.srcStride;
  }
}

// Sources of 1 to 16 bits, each output pixel dithered by the grey of its source pixel.
template <int Bits>
void Stretch(StretchState& s, const ThresholdMatrix& matrix, const MonoImage& image, const BYTE* pixels,
             const BYTE* tableGrey, BYTE* output) {
  const std::vector<int32_t> columns = SourceColumns(s);
  const std::vector<BYTE> phases = ColumnPhases(s, columns.size(), matrix.width);
  WalkRows(s, image, pixels, output, [&](const BYTE* source, BYTE* out, bool) {
    const BYTE* cells = matrix.thresholds + matrix.width * Modulo(s.pageRow, matrix.width);
    const auto bitOf = [&](std::size_t x) {
      return PixelGrey<Bits>(source, columns[x], tableGrey) < cells[phases[x]] ? 1u : 0u;
    };
    MakeRow(
        columns.size(), out,
        [&](std::size_t i) {
          unsigned v = 0;
          for (std::size_t k = 0; k < 8; ++k) v = v << 1 | bitOf(8 * i + k);
          return BYTE(v);
        },
        bitOf);
  });
}

// What a one-bit source's two colours print as when neither needs a dither: each is black or
// white in every cell of the matrix.
struct SolidPair {
  bool solid = false;
  BYTE flip = 0;  // XOR on the source bits: 0xFF when index 0 is black and 1 white
  int fill = -1;  // 0x00 or 0xFF when both colours print alike, else -1
};
SolidPair SolidColours(const ThresholdMatrix& matrix, const BYTE (&tableGrey)[256]) {
  const int cells = matrix.width * matrix.width;
  const BYTE low = *std::min_element(matrix.thresholds, matrix.thresholds + cells);
  const BYTE high = *std::max_element(matrix.thresholds, matrix.thresholds + cells);
  bool black[2];
  for (int i = 0; i < 2; ++i) {
    if (tableGrey[i] < low)
      black[i] = true;  // below every threshold
    else if (tableGrey[i] >= high)
      black[i] = false;  // at or above every threshold
    else
      return {};
  }
  SolidPair pair{true, 0, -1};
  if (black[0] == black[1])
    pair.fill = black[0] ? 0xFF : 0x00;
  else
    pair.flip = black[0] ? 0xFF : 0x00;
  return pair;
}

// A one-bit source of solid colours: each output bit is the bit of its source column, by whole
// bytes where the columns run on from a byte boundary; no dither, so a source row made again gives
// the same bytes.
void StretchOneBit(StretchState& s, const MonoImage& image, const BYTE* pixels, const SolidPair& pair, BYTE* output) {
  const std::vector<int32_t> columns = SourceColumns(s);
  const std::size_t n = columns.size(), whole = n / 8;
  const bool runOn = n != 0 && columns.back() - columns.front() == int32_t(n) - 1 && columns[0] % 8 == 0;
  const BYTE* made = nullptr;
  WalkRows(s, image, pixels, output, [&](const BYTE* source, BYTE* out, bool again) {
    if (again && n % 8 == 0) {
      std::memcpy(out, made, whole);
      return;
    }
    const auto bit = [&](std::size_t x) { return unsigned(source[columns[x] >> 3] >> (7 - (columns[x] & 7))) & 1u; };
    MakeRow(
        n, out,
        [&](std::size_t i) {
          if (pair.fill >= 0) return BYTE(pair.fill);
          if (runOn) return BYTE(source[std::size_t(columns[0] / 8) + i] ^ pair.flip);
          unsigned v = 0;
          for (std::size_t k = 0; k < 8; ++k) v = v << 1 | bit(8 * i + k);
          return BYTE(v ^ pair.flip);
        },
        [&](std::size_t x) { return pair.fill >= 0 ? unsigned(pair.fill) & 1u : bit(x) ^ (pair.flip & 1u); });
    made = out;
  });
}

// Sources of 24 or 32 bits: eight output pixels whose source pixels are all white (at or above
// every threshold) or all black (below every one) make their byte at once; the others are dithered
// one by one.
template <int Bits>
void StretchDirect(StretchState& s, const ThresholdMatrix& matrix, const MonoImage& image, const BYTE* pixels,
                   BYTE* output) {
  const std::vector<int32_t> columns = SourceColumns(s);
  const std::vector<BYTE> phases = ColumnPhases(s, columns.size(), matrix.width);
  std::vector<int32_t> offsets(columns.size());
  for (std::size_t x = 0; x < columns.size(); ++x) offsets[x] = columns[x] * (Bits / 8);
  const int cells = matrix.width * matrix.width;
  const bool blackIsSolid = *std::min_element(matrix.thresholds, matrix.thresholds + cells) > 0;
  WalkRows(s, image, pixels, output, [&](const BYTE* source, BYTE* out, bool) {
    const BYTE* row = matrix.thresholds + matrix.width * Modulo(s.pageRow, matrix.width);
    const auto bitOf = [&](std::size_t x) {
      const BYTE* p = source + offsets[x];
      return Grey(p[2], p[1], p[0]) < row[phases[x]] ? 1u : 0u;
    };
    MakeRow(
        offsets.size(), out,
        [&](std::size_t i) {
          const int32_t* o = &offsets[8 * i];
          bool white, black;
          const std::size_t span = std::size_t(o[7] - o[0]) + 3;
          if (Bits == 24 && span >= 8 && span <= 32) {
            // The bytes from the first pixel to the last, eight at a time (the last word may overlap).
            uint64_t all = ~uint64_t(0), any = 0;
            for (std::size_t at = 0; at < span; at += 8) {
              uint64_t word;
              std::memcpy(&word, source + o[0] + std::min(at, span - 8), 8);
              all &= word;
              any |= word;
            }
            white = all == ~uint64_t(0);
            black = any == 0;
          } else {
            unsigned all = 0xFF, any = 0;
            for (int k = 0; k < 8; ++k) {
              const BYTE* p = source + o[k];
              all &= p[0] & p[1] & p[2];
              any |= p[0] | p[1] | p[2];
            }
            white = all == 0xFF;
            black = any == 0;
          }
          if (white) return BYTE(0x00);
          if (black && blackIsSolid) return BYTE(0xFF);
          unsigned v = 0;
          for (std::size_t k = 0; k < 8; ++k) v = v << 1 | bitOf(8 * i + k);
          return BYTE(v);
        },
        bitOf);
  });
}

}  // namespace

bool StretchHalftoneBitmap(const ThresholdMatrix& matrix, const MonoImage& image, LONG destLeft, LONG destTop,
                           LONG destWidth, LONG destHeight, LONG srcLeft, LONG srcTop, LONG srcWidth, LONG srcHeight,
                           std::span<const BYTE> pixels, std::span<const BYTE> description, BYTE* output) {
  if (output == nullptr || (matrix.width != 12 && matrix.width != 16)) return false;
  if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return false;
  if (destWidth > kMaxExtent || destHeight > kMaxExtent || srcWidth > kMaxExtent || srcHeight > kMaxExtent)
    return false;
  if (image.height < destHeight || image.stride < 0 || int64_t(image.stride) * 8 < destWidth) return false;

  BITMAPINFOHEADER header;
  if (description.size() < sizeof header) return false;
  std::memcpy(&header, description.data(), sizeof header);
  const int bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (header.biSize < sizeof header || header.biWidth <= 0 || header.biWidth > kMaxExtent || header.biHeight == 0 ||
      header.biHeight < -kMaxExtent || header.biHeight > kMaxExtent)
    return false;
  const int64_t sourceWidth = header.biWidth;
  const int64_t sourceHeight = header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight;
  const int64_t stride = (sourceWidth * bits + 31) / 32 * 4;
  if (stride > INT32_MAX || int64_t(pixels.size()) / stride < sourceHeight) return false;

  // The colour table's greys.
  BYTE tableGrey[256] = {};
  if (bits <= 8) {
    const std::size_t entries = std::size_t(1) << bits;
    if (header.biSize > description.size() || (description.size() - header.biSize) / 4 < entries) return false;
    const BYTE* table = description.data() + header.biSize;
    for (std::size_t i = 0; i < entries; ++i)
      tableGrey[i] = BYTE(Grey(table[4 * i], table[4 * i + 1], table[4 * i + 2]));
  }

  // The source rectangle clipped to the bitmap.
  int64_t left = srcLeft, top = srcTop, width = srcWidth, height = srcHeight;
  if (top < 0) height += top, top = 0;
  if (left < 0) width += left, left = 0;
  if (left + width > sourceWidth) width = sourceWidth - left;
  if (top + height > sourceHeight) height = sourceHeight - top;
  if (width <= 0 || height <= 0) return false;

  StretchState s{};
  s.destLeft = destLeft;
  s.pageRow = int32_t(int64_t(destTop) + destHeight - 1);
  s.dstWidth = destWidth;
  s.dstHeight = destHeight;
  s.srcLeft = int32_t(left);
  s.srcTop = int32_t(top);
  s.srcWidth = int32_t(width);
  s.srcHeight = int32_t(height);
  s.topDown = header.biHeight < 0 ? 1 : 0;
  if (s.dstWidth < s.srcWidth) {
    s.xStep = -(s.srcWidth / s.dstWidth);
    s.xRemainder = s.srcWidth % s.dstWidth;
  } else {
    s.xStep = s.dstWidth / s.srcWidth;
    s.xRemainder = s.dstWidth % s.srcWidth;
  }
  if (s.dstHeight < s.srcHeight) {
    s.yStep = -(s.srcHeight / s.dstHeight);
    s.yRemainder = s.srcHeight % s.dstHeight;
    s.yDivisor = s.dstHeight;
    s.rowRepeat = 1;
  } else {
    s.yStep = s.rowRepeat = s.dstHeight / s.srcHeight;
    s.yRemainder = s.dstHeight % s.srcHeight;
    s.yDivisor = s.srcHeight;
  }
  s.yError = s.yRemainder;
  s.y = s.topDown != 0 ? 0 : s.dstHeight - 1;
  s.srcStride = int32_t(stride);

  const BYTE* source = pixels.data();
  switch (bits) {
    case 1:
      if (const SolidPair pair = SolidColours(matrix, tableGrey); pair.solid)
        StretchOneBit(s, image, source, pair, output);
      else
        Stretch<1>(s, matrix, image, source, tableGrey, output);
      break;
    case 4:
      Stretch<4>(s, matrix, image, source, tableGrey, output);
      break;
    case 8:
      Stretch<8>(s, matrix, image, source, tableGrey, output);
      break;
    case 16:
      Stretch<16>(s, matrix, image, source, tableGrey, output);
      break;
    case 24:
      StretchDirect<24>(s, matrix, image, source, output);
      break;
    default:
      StretchDirect<32>(s, matrix, image, source, output);
      break;
  }
  return true;
}

}  // namespace kodo5e
