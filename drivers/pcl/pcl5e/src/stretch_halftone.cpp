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
  int32_t x, y;               // next output column, current output row
  int32_t destLeft, pageRow;  // page x of column 0, page row of the matrix phase
  int32_t dstWidth, dstHeight, srcLeft, srcTop, srcWidth, srcHeight;
  int32_t xStep, yStep;  // size ratios, negative when that direction shrinks
  int32_t srcColumns, colRepeat, rowRepeat;
  int32_t xError, yError, xRemainder, yRemainder, yDivisor;
  int32_t srcStride;
  int32_t phase;
  int32_t startX;
  BYTE accumulator;
  uint32_t topDown;
};

int Grey(int red, int green, int blue) { return (6 * green + 3 * red + blue) / 10; }

int Modulo(int64_t value, int32_t divisor) {
  const int64_t r = value % divisor;
  return static_cast<int>(r < 0 ? r + divisor : r);
}

// The grey of source pixel `column` of a row; `tableGrey` holds the greys of the colour table.
template <int Bits>
inline int PixelGrey(const BYTE* row, int32_t column, const BYTE* tableGrey) {
  if constexpr (Bits == 1) {
    return tableGrey[(row[column >> 3] >> (7 - (column & 7))) & 1];
  } else if constexpr (Bits == 4) {
    return tableGrey[(row[column >> 1] >> ((column & 1) != 0 ? 0 : 4)) & 0xF];
  } else if constexpr (Bits == 8) {
    return tableGrey[row[column]];
  } else if constexpr (Bits == 16) {
    const unsigned v = row[2 * column] | unsigned(row[2 * column + 1]) << 8;
    return Grey(int((v >> 10) & 0x1F) * 8, int((v >> 5) & 0x1F) * 8, int(v & 0x1F) * 8);
  } else {
    const BYTE* p = row + std::size_t(column) * (Bits / 8);
    return Grey(p[2], p[1], p[0]);
  }
}

// One output row from one source row.
template <int Bits>
void ProduceRow(StretchState& s, const ThresholdMatrix& matrix, const BYTE* sourceRow, const BYTE* tableGrey,
                BYTE* out) {
  const int32_t w = matrix.width;
  const BYTE* cells = matrix.thresholds + w * Modulo(s.pageRow, w);
  s.x = s.startX;
  s.xError = s.xRemainder;
  s.colRepeat = s.xStep;
  // The pixel loop works on locals: the output bytes it stores could otherwise alias the state.
  int32_t x = s.x, column = Modulo(int64_t(x) + s.destLeft, w), xError = s.xError, colRepeat = s.colRepeat;
  const int32_t dstWidth = s.dstWidth, srcColumns = s.srcColumns, srcLeft = s.srcLeft;
  BYTE accumulator = 0xFF;

  auto put = [&](int grey) {
    if (grey < cells[column]) accumulator &= BYTE(~(0x80 >> (x & 7)));
    ++x;
    if (++column == w) column = 0;  // the phase wraps within the matrix row
    if ((x & 7) == 0) {
      *out++ = BYTE(~accumulator);
      accumulator = 0xFF;
    }
  };

  int32_t sx = 0;  // source column from srcLeft
  if (s.xStep >= 1) {
    while (sx < srcColumns && x < dstWidth) {
      const int grey = PixelGrey<Bits>(sourceRow, srcLeft + sx, tableGrey);
      for (int32_t r = colRepeat; r > 0 && x < dstWidth; --r) put(grey);
      xError += s.xRemainder;
      colRepeat = s.xStep;
      if (xError >= s.srcWidth) {
        ++colRepeat;
        xError -= s.srcWidth;
      }
      ++sx;
    }
  } else {
    while (sx < srcColumns && x < dstWidth) {
      put(PixelGrey<Bits>(sourceRow, srcLeft + sx, tableGrey));
      xError += s.xRemainder;
      int32_t skip = -s.xStep;
      if (xError >= dstWidth) {
        ++skip;
        xError -= dstWidth;
      }
      sx += skip;
    }
  }
  s.x = x;
  s.xError = xError;
  s.colRepeat = colRepeat;
  s.accumulator = accumulator;
  s.phase = int32_t(cells - matrix.thresholds) + column;
  if ((x & 7) != 0) {
    const BYTE mask = BYTE(0xFF << (8 - (x & 7)));
    *out = BYTE((~accumulator & mask) | (*out & ~mask));
  }
}

template <int Bits>
void Stretch(StretchState& s, const ThresholdMatrix& matrix, const MonoImage& image, const BYTE* pixels,
             const BYTE* tableGrey, BYTE* output) {
  int64_t sourceOffset = int64_t(s.srcTop) * s.srcStride;
  int32_t consumed = 0;
  while (consumed < s.srcHeight) {
    while (s.rowRepeat != 0) {
      --s.rowRepeat;
      ProduceRow<Bits>(s, matrix, pixels + sourceOffset, tableGrey, output + std::size_t(image.stride) * s.y);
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

// The source column of each output column, as ProduceRow walks them (the same for every row);
// fewer than dstWidth when the source's columns run out first.
std::vector<int32_t> SourceColumns(const StretchState& s) {
  std::vector<int32_t> columns;
  columns.reserve(std::size_t(s.dstWidth));
  int32_t x = s.startX, xError = s.xRemainder, sx = 0;
  if (s.xStep >= 1) {
    int32_t colRepeat = s.xStep;
    while (sx < s.srcColumns && x < s.dstWidth) {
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
    while (sx < s.srcColumns && x < s.dstWidth) {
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

// One output row of a one-bit source whose colours print solid: each output bit is the bit of
// its source column, by whole bytes where the columns run on from a byte boundary.
void OneBitRow(const BYTE* source, const std::vector<int32_t>& columns, const SolidPair& pair, BYTE* out) {
  const std::size_t n = columns.size(), whole = n / 8;
  const bool runOn = !columns.empty() && columns.back() - columns.front() == int32_t(n) - 1 && columns[0] % 8 == 0;
  for (std::size_t i = 0; i < whole; ++i) {
    BYTE bits;
    if (pair.fill >= 0) {
      bits = BYTE(pair.fill);
    } else if (runOn) {
      bits = BYTE(source[std::size_t(columns[0] / 8) + i] ^ pair.flip);
    } else {
      const int32_t* c = &columns[8 * i];
      unsigned v = 0;
      for (int k = 0; k < 8; ++k) v = v << 1 | ((source[c[k] >> 3] >> (7 - (c[k] & 7))) & 1u);
      bits = BYTE(v ^ pair.flip);
    }
    out[i] = bits;
  }
  const std::size_t rest = n % 8;
  if (rest == 0) return;
  unsigned v = 0;
  for (std::size_t k = 0; k < rest; ++k) {
    const int32_t c = columns[8 * whole + k];
    v |= ((source[c >> 3] >> (7 - (c & 7))) & 1u) << (7 - k);
  }
  v = pair.fill >= 0 ? unsigned(pair.fill) : v ^ pair.flip;
  const BYTE mask = BYTE(0xFF << (8 - rest));
  out[whole] = BYTE((v & mask) | (out[whole] & ~mask));
}

// Stretch's walk of the rows for a one-bit source of solid colours: no dither, so a source row
// repeated gives the same bytes again.
void StretchOneBit(StretchState& s, const MonoImage& image, const BYTE* pixels, const SolidPair& pair, BYTE* output) {
  const std::vector<int32_t> columns = SourceColumns(s);
  const std::size_t whole = columns.size() / 8;
  int64_t sourceOffset = int64_t(s.srcTop) * s.srcStride;
  int32_t consumed = 0;
  while (consumed < s.srcHeight) {
    const BYTE* first = nullptr;
    while (s.rowRepeat != 0) {
      --s.rowRepeat;
      BYTE* out = output + std::size_t(image.stride) * s.y;
      if (first == nullptr || columns.size() % 8 != 0) {
        OneBitRow(pixels + sourceOffset, columns, pair, out);
        first = out;
      } else {
        std::memcpy(out, first, whole);
      }
      if (s.topDown != 0) {
        if (++s.y == s.dstHeight) s.y = -1;
      } else {
        --s.y;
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
  s.startX = 0;
  s.srcColumns = s.srcWidth;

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
      Stretch<24>(s, matrix, image, source, tableGrey, output);
      break;
    default:
      Stretch<32>(s, matrix, image, source, tableGrey, output);
      break;
  }
  return true;
}

}  // namespace kodo5e
