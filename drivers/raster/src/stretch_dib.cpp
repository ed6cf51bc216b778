#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "blit_helpers.h"
#include "placement.h"
#include "rop3.h"
#include "stretch.h"
#include "stretch_one_bit.h"
#include "stretch_rle.h"

namespace qx71xpgd {
namespace {

// Gray 0..255 of one pixel, truncated; a pixel the page keeps has none.
constexpr int16_t kKeep = kKeepPixel;
int16_t Gray(int red, int green, int blue) { return int16_t((3 * red + 6 * green + blue) / 10); }
int16_t GrayOfEntry(ULONG colour) { return Gray(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// One axis of the stretch: output pixel k (0 the first drawn) shows source pixel Source(k), the
// digital differential analyser's choice in closed form. Enlarging repeats pixel i from
// floor(i * d / s) on; reducing draws pixel floor((k * s + s mod d) / d).
struct Axis {
  int64_t s, d;
  int64_t Source(int64_t k) const {
    if (d == s) return k;  // the common case of glyphs, without a division
    return d >= s ? ((k + 1) * s - 1) / d : (k * s + s % d) / d;
  }
};

// What one call resolved: the destination window, the source and how its pixels become gray.
struct StretchState {
  const BlitTarget* target;
  const HalftoneTable* table;
  Rop3Handler handler;
  bool downward;  // destination rows go down the page
  RECTL window;   // clip, page and destination together
  Axis columns, rows;
  bool copy;  // ROP3 0xCC: the source replaces the page
  int bitsPerPixel;
  bool textMode;  // 0 bits of a one-bit source keep the page
  const BYTE* bits;
  int64_t stride, sourceRows, rowPixels;  // uncompressed sources
  std::array<int16_t, 256> entryGray;     // gray of each palette index, black beyond the palette
  const BlitBrush* brush;
};

void FillEntryGrays(StretchState& s, const StretchHeader& header, const ULONG* palette) {
  s.entryGray.fill(0);
  if (s.bitsPerPixel > 8) return;
  const int depthEntries = 1 << s.bitsPerPixel;
  if (palette == nullptr) {
    // No colour table: black and white, or a gray ramp.
    for (int i = 0; i < depthEntries; ++i) s.entryGray[i] = int16_t(i * 255 / (depthEntries - 1));
    return;
  }
  const int entries = header.biClrUsed == 0 ? depthEntries : int(std::min<DWORD>(header.biClrUsed, depthEntries));
  for (int i = 0; i < entries; ++i) s.entryGray[i] = GrayOfEntry(palette[i]);
}

// Grays of the source pixels `pixels` (increasing) of stored row `row`; false when a compressed
// source ended before it.
bool ReadRow(const StretchState& s, RleRows* rle, const std::vector<int64_t>& pixels, std::vector<int16_t>& indexes,
             int64_t row, int16_t* gray) {
  const std::size_t count = pixels.size();
  if (rle != nullptr) {
    if (!rle->Decode(row, pixels.data(), count, indexes.data())) return false;
    for (std::size_t i = 0; i < count; ++i) gray[i] = indexes[i] < 0 ? kKeep : s.entryGray[indexes[i]];
    return true;
  }
  const bool inRows = row >= 0 && row < s.sourceRows;
  const BYTE* line = inRows ? s.bits + row * s.stride : nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const int64_t p = pixels[i];
    if (line == nullptr || p < 0 || p >= s.rowPixels) {
      gray[i] = kKeep;
      continue;
    }
    switch (s.bitsPerPixel) {
      case 1: {
        const int bit = (line[p / 8] >> (7 - p % 8)) & 1;
        gray[i] = bit == 0 && s.textMode ? kKeep : s.entryGray[bit];
        break;
      }
      case 4:
        gray[i] = s.entryGray[p % 2 == 0 ? line[p / 2] >> 4 : line[p / 2] & 0x0F];
        break;
      case 8:
        gray[i] = s.entryGray[line[p]];
        break;
      case 16: {
        const unsigned v = line[2 * p] | line[2 * p + 1] << 8;
        gray[i] = Gray(((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
        break;
      }
      default: {  // 24 and 32: blue, green, red
        const BYTE* c = line + p * (s.bitsPerPixel / 8);
        gray[i] = Gray(c[2], c[1], c[0]);
      }
    }
  }
  return true;
}

// One destination row across the window: the grays `gray` (through `column`) against the
// thresholds of its matrix row laid across the window, one raster operation per destination byte.
void DrawRow(const StretchState& s, LONG y, const std::vector<int32_t>& column, const int16_t* gray,
             const BYTE* thresholds) {
  const HalftoneTable& table = *s.table;
  BYTE* line = static_cast<BYTE*>(s.target->bmBits) + static_cast<std::ptrdiff_t>(y) * s.target->bmWidthBytes;
  const HalftoneRow* pattern =
      s.brush != nullptr ? &table.Levels[LevelOfColour(s.brush->Colour)][y % kHalftoneRows] : nullptr;
  const int32_t* index = column.data();
  for (LONG x = s.window.left; x < s.window.right;) {
    const LONG byte = x / 8;
    const int first = x % 8, last = int(std::min<LONG>(8, first + (s.window.right - x)));
    // White where the gray reaches the threshold; written where the pixel is not kept.
    unsigned out = 0, written = 0;
    for (int b = first; b < last; ++b, ++index, ++thresholds) {
      const int16_t g = gray[*index];
      const unsigned bit = 0x80u >> b;
      out |= g >= *thresholds ? bit : 0;
      written |= g != kKeep ? bit : 0;
    }
    x += last - first;
    if (written == 0) continue;
    BYTE* d = line + byte;
    const BYTE before = *d;
    s.handler(d, BYTE(out), pattern != nullptr ? (*pattern)[byte % 3] : BYTE(0xFF));
    *d = BYTE((*d & written) | (before & ~written));
  }
}

// The comparisons gray >= threshold of eight pixels (grays `g`, thresholds `t`) as one byte, the
// first pixel in the most significant bit: all eight at once in a 64-bit word.
unsigned CompareEight(const BYTE* g, const BYTE* t) {
  static_assert(std::endian::native == std::endian::little, "pixel i is byte i of the word");
  constexpr uint64_t kHigh = 0x8080808080808080u;
  uint64_t a = 0, b = 0;
  std::memcpy(&a, g, 8);
  std::memcpy(&b, t, 8);
  // Per byte: the low seven bits compared in the high bit (no borrow leaves a byte), unless the
  // high bits differ, when the gray's high bit decides.
  const uint64_t lowReaches = (a | kHigh) - (b & ~kHigh);
  const uint64_t differ = a ^ b;
  const uint64_t reaches = ((differ & a) | (~differ & lowReaches)) & kHigh;
  // Bit 8i + 7 (pixel i) to bit 63 - i, then the top byte.
  return unsigned(((reaches >> 7) * 0x8040201008040201u) >> 56);
}

// DrawRow for a source copy (ROP3 0xCC) of a row that keeps no page pixel, from the row's grays
// laid across the window (`expanded`): each whole destination byte is its eight comparisons.
void DrawCopiedRow(const StretchState& s, LONG y, const BYTE* expanded, const BYTE* thresholds) {
  BYTE* line = static_cast<BYTE*>(s.target->bmBits) + static_cast<std::ptrdiff_t>(y) * s.target->bmWidthBytes;
  const auto bitsOf = [&](LONG from, LONG to) {  // pixels [from, to) of one byte, at their bit places
    unsigned out = 0;
    for (LONG x = from; x < to; ++x) {
      const LONG i = x - s.window.left;
      out |= expanded[i] >= thresholds[i] ? 0x80u >> (x % 8) : 0;
    }
    return out;
  };
  LONG x = s.window.left;
  if (x % 8 != 0) {  // the first byte in part
    const LONG to = std::min<LONG>((x / 8 + 1) * 8, s.window.right);
    const unsigned mask = (0xFFu >> (x % 8)) & ~(0xFFu >> (to - x / 8 * 8));
    line[x / 8] = BYTE((bitsOf(x, to) & mask) | (line[x / 8] & ~mask));
    x = to;
  }
  // The whole bytes, through locals: the page's bytes written could alias the state.
  const LONG wholeBytes = (s.window.right - x) / 8;
  const BYTE* grays = expanded + (x - s.window.left);
  const BYTE* cells = thresholds + (x - s.window.left);
  BYTE* out = line + x / 8;
  for (LONG k = 0; k < wholeBytes; ++k) out[k] = BYTE(CompareEight(grays + 8 * k, cells + 8 * k));
  x += 8 * wholeBytes;
  if (x < s.window.right) {  // the last byte in part
    const unsigned mask = ~(0xFFu >> (s.window.right - x)) & 0xFFu;
    line[x / 8] = BYTE((bitsOf(x, s.window.right) & mask) | (line[x / 8] & ~mask));
  }
}

// The source bits a one-bit row of `rowBytes` bytes shows in the page byte `byte`, page pixel x
// showing source pixel x + shift: a pixel off the row's ends shows none, as if the bytes beyond
// them were 0.
unsigned SourceBitsOfByte(int64_t rowBytes, const BYTE* line, LONG byte, int64_t shift) {
  const int64_t p = int64_t(byte) * 8 + shift;
  const int64_t at = p >> 3;  // rounded down, before the row too
  const int offset = int(p & 7);
  if (at >= 0 && at + 1 < rowBytes) return ((unsigned(line[at]) << 8 | line[at + 1]) << offset >> 8) & 0xFFu;
  const unsigned high = at >= 0 && at < rowBytes ? line[at] : 0u;
  const unsigned low = offset != 0 && at + 1 >= 0 && at + 1 < rowBytes ? line[at + 1] : 0u;
  return ((high << 8 | low) << offset >> 8) & 0xFFu;
}

// DrawRow for a one-bit source in text mode shown at its size (a glyph): the set bits of source
// row `row` are the pixels written, a byte at a time; `ink` (a bit a page pixel, bytes from the
// page's left edge) tells which of them come out white.
void DrawTextRow(const StretchState& s, LONG y, int64_t row, int64_t shift, const BYTE* ink) {
  if (row < 0 || row >= s.sourceRows) return;
  const BYTE* source = s.bits + row * s.stride;
  BYTE* line = static_cast<BYTE*>(s.target->bmBits) + static_cast<std::ptrdiff_t>(y) * s.target->bmWidthBytes;
  const HalftoneRow* pattern =
      s.brush != nullptr ? &s.table->Levels[LevelOfColour(s.brush->Colour)][y % kHalftoneRows] : nullptr;
  // Locals, not the state's fields: the page's bytes written could alias them.
  const int64_t rowBytes = s.rowPixels / 8;  // one bit a pixel
  const bool copy = s.copy;
  const Rop3Handler handler = s.handler;
  const LONG firstByte = s.window.left / 8, lastByte = (s.window.right - 1) / 8;
  const unsigned firstMask = 0xFFu >> (s.window.left % 8),
                 lastMask = ~(0xFFu >> ((s.window.right - 1) % 8 + 1)) & 0xFFu;
  for (LONG byte = firstByte; byte <= lastByte; ++byte) {
    unsigned written = SourceBitsOfByte(rowBytes, source, byte, shift);
    if (byte == firstByte) written &= firstMask;
    if (byte == lastByte) written &= lastMask;
    if (written == 0) continue;
    BYTE* d = line + byte;
    const BYTE before = *d;
    if (copy) {
      *d = BYTE((ink[byte] & written) | (before & ~written));
      continue;
    }
    handler(d, BYTE(ink[byte] & written), pattern != nullptr ? (*pattern)[byte % 3] : BYTE(0xFF));
    *d = BYTE((*d & written) | (before & ~written));
  }
}

// Each matrix row's comparisons of a glyph's ink gray, a bit a page pixel from the page's left
// edge: the same for every glyph of a screen and gray, so made again only when either changes or
// a glyph reaches past the bytes made.
class InkRows {
 public:
  // The first matrix row's bits, each row at least `bytes` long; RowBytes() apart.
  const BYTE* Rows(const HalftoneTable& table, int16_t gray, std::size_t bytes) {
    const bool same = gray == gray_ && table.MatrixWidth == width_ && table.MatrixHeight == height_ &&
                      std::memcmp(table.Matrix.data(), matrix_.data(), matrix_.size()) == 0;
    if (!same || bytes > bytes_) Make(table, gray, same ? std::max(bytes, bytes_) : bytes);
    return bits_.data();
  }
  std::size_t RowBytes() const { return bytes_; }

 private:
  void Make(const HalftoneTable& table, int16_t gray, std::size_t bytes) {
    matrix_ = table.Matrix;
    width_ = table.MatrixWidth;
    height_ = table.MatrixHeight;
    gray_ = gray;
    bytes_ = bytes;
    bits_.assign(std::size_t(height_) * bytes_, 0);
    for (int r = 0; r < height_; ++r) {
      const BYTE* cells = &matrix_[std::size_t(r) * width_];
      BYTE* row = &bits_[std::size_t(r) * bytes_];
      for (std::size_t x = 0, c = 0; x < bytes_ * 8; ++x) {
        if (gray >= cells[c]) row[x / 8] |= BYTE(0x80 >> (x % 8));
        if (++c == std::size_t(width_)) c = 0;
      }
    }
  }

  std::array<BYTE, 256> matrix_{};
  int width_ = 0, height_ = 0;
  int16_t gray_ = 0;
  std::size_t bytes_ = 0;
  std::vector<BYTE> bits_;
};

// The working rows of a call, kept between calls on the thread: text draws a stretch a glyph.
struct Scratch {
  std::vector<int32_t> column;
  std::vector<int64_t> pixels;
  std::vector<int16_t> indexes, gray;
  std::vector<BYTE> expanded, thresholds;
  InkRows ink;
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The matrix row of each destination row in turn, from page row `first` one row at a time up or
// down the page, without a division a row.
class CellRows {
 public:
  CellRows(LONG first, bool downward, int rows) : row_(int(first % rows)), rows_(rows), downward_(downward) {}
  int operator*() const { return row_; }
  void Next() {
    if (downward_)
      row_ = row_ + 1 == rows_ ? 0 : row_ + 1;
    else
      row_ = row_ == 0 ? rows_ - 1 : row_ - 1;
  }

 private:
  int row_, rows_;
  bool downward_;
};

}  // namespace

LONG StretchDIB(const BlitTarget& target, const PageRecord& page, LONG dx, LONG dy, LONG dw, LONG dh, LONG sx, LONG sy,
                LONG sw, LONG sh, const void* bits, const StretchHeader& header, ULONG rop, const BlitBrush* brush,
                const BlitColours* colours, const RECTL& clip, const ULONG* palette, const HalftoneTable& table) {
  const int depth = header.biBitCount;
  const DWORD compression = header.biCompression;
  const bool known = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
  if (!known ||
      (compression != BI_RGB && !(compression == BI_RLE8 && depth == 8) && !(compression == BI_RLE4 && depth == 4)))
    return -1;
  if (bits == nullptr || target.bmBits == nullptr || table.MatrixWidth < 1 || table.MatrixHeight < 1) return -1;

  // Geometry in 64 bits: the caller's numbers may be anywhere in their range.
  int64_t x = dx, y = dy, width = dw, height = dh, left = sx, first = sy, columns = sw, rows = sh;
  RECTL window = clip;
  // Zoom: the source is cut when enlarging the page would leave it, else the destination scales.
  const int64_t zoom = page.ZoomPerMille;
  if (page.ScaledRendering != 0 && zoom > 0 && zoom != 1000) {
    if (page.FitScale == 0 && zoom > 1000) {
      const int64_t cut = rows * 1000 / zoom;
      first += rows - cut;
      rows = cut;
      columns = columns * 1000 / zoom;
    } else {
      for (int64_t* v : {&x, &y, &width, &height}) *v = *v * zoom / 1000;
      for (LONG* v : {&window.left, &window.top, &window.right, &window.bottom}) *v = LONG(*v * zoom / 1000);
    }
  }
  // The page's cell on the sheet: the clip is placed (and kept on the sheet), the destination
  // moved by the cell's origin whole, so a destination reaching past the sheet is cut, not moved.
  PlaceNupRect(page, window);
  POINTL origin{0, 0};
  PlaceNupPage(page, origin);
  const int64_t placedX = x + origin.x, placedY = y + origin.y;

  StretchState s{};
  s.downward = header.biHeight < 0;
  int64_t top = placedY;
  if (height < 0) {
    top += height;
    height = -height;
    s.downward = true;
  }
  if (first < 0) {
    rows += first;
    first = 0;
  }
  if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return -1;

  const RECTL pageRect{0, 0, std::min<LONG>(page.BitmapWidth, target.bmWidth),
                       std::min<LONG>(page.BitmapHeight, target.bmHeight)};
  if (!IntersectRectl(window, pageRect)) return 0;
  // The window is on the page, so its edges and the destination's compare in 64 bits.
  window.left = LONG(std::max<int64_t>(window.left, placedX));
  window.right = LONG(std::min<int64_t>(window.right, placedX + width));
  window.top = LONG(std::max<int64_t>(window.top, top));
  window.bottom = LONG(std::min<int64_t>(window.bottom, top + height));
  if (window.left >= window.right || window.top >= window.bottom) return 0;

  s.target = &target;
  s.table = &table;
  s.handler = Rop3Handlers()[(rop >> 16) & 0xFF];
  s.window = window;
  s.columns = {columns, width};
  s.rows = {rows, height};
  s.bitsPerPixel = depth;
  s.textMode = colours != nullptr && colours->TextMode != 0 && depth == 1 && width >= columns;
  s.bits = static_cast<const BYTE*>(bits);
  s.stride = header.biWidth;
  s.sourceRows = std::abs(int64_t(header.biHeight));
  s.rowPixels = s.stride > 0 ? s.stride * 8 / depth : 0;
  s.brush = brush;
  FillEntryGrays(s, header, palette);
  s.copy = ((rop >> 16) & 0xFF) == 0xCC;
  Scratch& scratch = ThreadScratch();
  const std::size_t across = std::size_t(window.right - window.left);

  // Destination rows inside the window, in the order the source rows follow each other: output
  // row j is page row top + j going down, top + height - 1 - j going up.
  const int64_t bottom = top + height - 1;
  const auto pageRowOf = [&](LONG n) { return s.downward ? window.top + n : window.bottom - 1 - n; };
  const auto sourceRowOf = [&](LONG pageRow) {
    return first + s.rows.Source(s.downward ? pageRow - top : bottom - pageRow);
  };

  // A glyph at its size: its ink from the matrix rows' comparisons of the ink's gray.
  if (s.textMode && compression == BI_RGB && width == columns) {
    // Made across the whole page row: the glyphs of a line each reach further right.
    const BYTE* ink = scratch.ink.Rows(table, s.entryGray[1], std::size_t(pageRect.right + 7) / 8);
    const std::size_t inkBytes = scratch.ink.RowBytes();
    CellRows cellRow(pageRowOf(0), s.downward, table.MatrixHeight);
    for (LONG n = 0; n < window.bottom - window.top; ++n, cellRow.Next()) {
      const LONG pageRow = pageRowOf(n);
      DrawTextRow(s, pageRow, sourceRowOf(pageRow), left - placedX, ink + std::size_t(*cellRow) * inkBytes);
    }
    return 0;
  }

  // The output pixels inside the window and the source pixels they show.
  std::vector<int32_t>& column = scratch.column;
  std::vector<int64_t>& pixels = scratch.pixels;
  column.resize(across);
  pixels.clear();
  for (LONG px = window.left; px < window.right; ++px) {
    const int64_t p = left + s.columns.Source(px - placedX);
    if (pixels.empty() || pixels.back() != p) pixels.push_back(p);
    column[px - window.left] = int32_t(pixels.size() - 1);
  }
  // A black-and-white one-bit source copied: its bits go onto the page as they are.
  if (depth == 1 && compression == BI_RGB && s.copy && !s.textMode)
    if (const auto ink = OneBitInkOf(s.entryGray[0], s.entryGray[1], table)) {
      CopyOneBitRows(target, window, column, pixels, sourceRowOf, {s.bits, s.stride, s.sourceRows, s.rowPixels}, *ink);
      return 0;
    }
  std::vector<int16_t>& indexes = scratch.indexes;
  std::vector<int16_t>& gray = scratch.gray;
  indexes.resize(pixels.size());
  gray.resize(pixels.size());
  // Each matrix row's thresholds laid across the window.
  std::vector<BYTE>& thresholds = scratch.thresholds;
  thresholds.resize(std::size_t(table.MatrixHeight) * across);
  for (int r = 0; r < table.MatrixHeight; ++r) {
    const BYTE* cells = &table.Matrix[std::size_t(r) * table.MatrixWidth];
    BYTE* laid = &thresholds[std::size_t(r) * across];
    for (std::size_t i = 0, c = std::size_t(window.left % table.MatrixWidth); i < across; ++i) {
      laid[i] = cells[c];
      if (++c == std::size_t(table.MatrixWidth)) c = 0;
    }
  }
  RleRows rle(s.bits, header.biCompression == BI_RGB ? 0 : header.biSizeImage, depth);

  std::vector<BYTE>& expanded = scratch.expanded;
  expanded.resize(s.copy ? across : 0);
  bool keeps = true;  // the row shown keeps some page pixel
  int64_t shown = -1;
  CellRows cellRow(pageRowOf(0), s.downward, table.MatrixHeight);
  for (LONG n = 0; n < window.bottom - window.top; ++n, cellRow.Next()) {
    const LONG pageRow = pageRowOf(n);
    const int64_t row = sourceRowOf(pageRow);
    if (row != shown) {
      if (!ReadRow(s, compression != BI_RGB ? &rle : nullptr, pixels, indexes, row, gray.data())) break;
      shown = row;
      if (s.copy) {
        // Every source pixel read shows somewhere in the window.
        keeps = std::find(gray.begin(), gray.end(), kKeep) != gray.end();
        if (!keeps) {
          const int16_t* grays = gray.data();  // plain pointers: a byte store could alias the vectors' own
          const int32_t* sources = column.data();
          BYTE* laid = expanded.data();
          for (std::size_t i = 0; i < across; ++i) laid[i] = BYTE(grays[sources[i]]);
        }
      }
    }
    const BYTE* rowThresholds = &thresholds[std::size_t(*cellRow) * across];
    if (s.copy && !keeps)
      DrawCopiedRow(s, pageRow, expanded.data(), rowThresholds);
    else
      DrawRow(s, pageRow, column, gray.data(), rowThresholds);
  }
  return 0;
}

}  // namespace qx71xpgd
