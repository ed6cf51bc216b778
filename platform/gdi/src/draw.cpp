// Views of surfaces and the one rectangle routine (source, pattern and mask rows in the target's
// format, then the ROP4 on the row's bytes).
#include "draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform::gdi {

// Rounds the row's bits up to whole bytes: 9 pixels at 1 bpp take (9 + 7) / 8 = 2, and 5 pixels at
// 4 bpp take (20 + 7) / 8 = 3. A width or depth that is not positive gives 0, which ViewOf takes
// as a refusal.
std::size_t RowBytes(LONG cx, int bpp) {
  if (cx <= 0 || bpp <= 0) return 0;
  return (static_cast<std::size_t>(cx) * static_cast<std::size_t>(bpp) + 7) / 8;
}

// Each number is checked before the next calculation relies on it, and the first that fails ends
// in nullopt. The view borrows the pixels, so it must not outlive the surface's bits. Its left and
// top stay 0.
std::optional<View> ViewOf(const SURFOBJ* pso) {
  if (pso == nullptr || pso->pvScan0 == nullptr) return std::nullopt;
  const int bpp = BitsPerPixel(pso->iBitmapFormat);
  if (bpp == 0 || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) return std::nullopt;
  const std::size_t minimum = RowBytes(pso->sizlBitmap.cx, bpp);
  // A negative delta means later rows lie at lower addresses, so only its size is compared with
  // the minimum. Widening to 64 bits first keeps the negation valid for the smallest LONG.
  const std::int64_t delta = pso->lDelta;
  const auto stride = static_cast<std::uint64_t>(delta < 0 ? -delta : delta);
  if (minimum == 0 || stride < minimum) return std::nullopt;
  const std::uint64_t rows = static_cast<std::uint64_t>(pso->sizlBitmap.cy);
  // The division comes first so that the product in the second test cannot wrap. Bitmaps above
  // 2^40 bytes are refused as well.
  if (stride > std::numeric_limits<std::uint64_t>::max() / rows || stride * rows > (std::uint64_t{1} << 40))
    return std::nullopt;
  // A cjBits of 0 states no size, so there is nothing to compare with here.
  if (pso->cjBits != 0 && stride * rows > pso->cjBits) return std::nullopt;
  // Bits the engine owns: the rows must lie inside them.
  if (const Surface* surface = SurfaceOf(pso); surface != nullptr && surface->owned != nullptr) {
    const auto* begin = surface->owned.get();
    const auto* end = begin + surface->so.cjBits;
    const auto* first = static_cast<const BYTE*>(pso->pvScan0);
    // The lowest address in use: the last row when delta is negative. With 3 rows and a delta of
    // -8, scan0 at begin + 16 gives low = begin.
    const BYTE* low = delta < 0 ? first - (rows - 1) * stride : first;
    // The highest row is counted with its minimal bytes, not a full stride, since padding after it
    // need not exist.
    if (first >= begin && first < end && (low < begin || low + (rows - 1) * stride + minimum > end))
      return std::nullopt;
  }
  View view;
  view.scan0 = static_cast<BYTE*>(pso->pvScan0);
  view.delta = static_cast<std::ptrdiff_t>(delta);
  view.cx = pso->sizlBitmap.cx;
  view.cy = pso->sizlBitmap.cy;
  view.format = pso->iBitmapFormat;
  view.bpp = bpp;
  return view;
}

// x counts from the start of the row, not in device coordinates. Below 8 bpp the leftmost pixel
// sits in the high bits: x = 10 at 1 bpp is byte 1 shifted right by 5. Wider pixels are read low
// byte first.
ULONG ReadPixel(const BYTE* row, LONG x, int bpp) {
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16:
      return row[2 * x] | (row[2 * x + 1] << 8);
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
      ULONG v;
      // memcpy because the row need not be aligned for a 32-bit load.
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

// The inverse of ReadPixel. At 1 and 4 bpp the byte is read, changed and written back so that
// neighbouring pixels survive; value bits above the depth are dropped.
void WritePixel(BYTE* row, LONG x, int bpp, ULONG value) {
  switch (bpp) {
    case 1: {
      const BYTE bit = BYTE(0x80 >> (x & 7));
      row[x >> 3] = (value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? BYTE((row[x >> 1] & 0xF0) | (value & 0xF)) : BYTE((row[x >> 1] & 0x0F) | (value << 4));
      break;
    case 8:
      row[x] = BYTE(value);
      break;
    case 16:
      row[2 * x] = BYTE(value), row[2 * x + 1] = BYTE(value >> 8);
      break;
    case 24:
      row[3 * x] = BYTE(value), row[3 * x + 1] = BYTE(value >> 8), row[3 * x + 2] = BYTE(value >> 16);
      break;
    default:
      std::memcpy(row + 4 * x, &value, 4);
      break;
  }
}

// Rectangles that do not meet give left >= right or top >= bottom, so callers test the result with
// IsEmpty before using it.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

namespace {

// A remainder in [0, m) for positive m. C++ keeps the dividend's sign, so -3 % 8 is -3 and becomes
// 5; tiling left of or above the origin needs this.
LONG Mod(LONG a, LONG m) {
  const LONG r = a % m;
  return r < 0 ? r + m : r;
}

// Row buffers over the target's byte span [b0, b1) of one rectangle.
struct Span {
  LONG x0, x1;  // view-local pixels
  // Offset of the first touched byte from the row's start, and the number of bytes touched. Every
  // row buffer in DrawRect is n bytes long and starts at b0.
  std::size_t b0, n;
  int bpp;
  std::size_t Offset(LONG x) const { return bpp == 1 ? 0 : static_cast<std::size_t>(x) * (bpp / 8) - b0; }
};

void Put(BYTE* buffer, const Span& span, LONG x, ULONG value) {
  if (span.bpp == 1) {
    // Keeps the pixel's bit position within its byte, so buffer and target line up bytewise: x =
    // 13 with b0 = 1 becomes bit position 5.
    WritePixel(buffer, x - LONG(span.b0 * 8), 1, value);
  } else {
    WritePixel(buffer + span.Offset(x), 0, span.bpp, value);
  }
}

bool Overlap(const BYTE* a, const BYTE* b, std::size_t n) {
  // Compared as integers, because ordering pointers into different allocations is not defined by
  // the language. Ranges that only touch do not overlap.
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  return x < y + n && y < x + n;
}

// Source pixels in the target's format for the row `d` of the target. Bytes that need no
// translation are read where they are, unless the row's drawing could overwrite them before it
// reads them (`moveOnly`: the drawing is a plain move, which may overlap); else they are put in `out`.
const BYTE* SourceRow(BYTE* out, const BYTE* d, bool moveOnly, const Span& span, const View& target,
                      const SourceInput& source, LONG y) {
  const View& sv = *source.view;
  const BYTE* srow = sv.Row(y + source.dy);
  // Goes from view-local to device x, applies the shift, then makes it local to the source view.
  const LONG sx0 = target.left + span.x0 + source.dx - sv.left;
  const Translator& tr = *source.translate;
  if (tr.Identity() && sv.bpp == span.bpp) {
    const BYTE* from = nullptr;
    if (span.bpp >= 8) {
      from = srow + static_cast<std::size_t>(sx0) * (span.bpp / 8);
    } else if ((sx0 & 7) == (span.x0 & 7)) {
      // Same bit position: whole bytes; the bits beyond the rectangle are restored by the caller.
      from = srow + (sx0 >> 3);
    }
    if (from != nullptr) {
      if (moveOnly || !Overlap(from, d, span.n)) return from;
      std::memcpy(out, from, span.n);
      return out;
    }
  }
  // Taken for a translation, a change of depth, or 1 bpp rows whose bit positions differ, such as
  // sx0 = 3 against x0 = 0. The whole row is in `out` before the target is written.
  for (LONG x = span.x0; x < span.x1; ++x) Put(out, span, x, tr(ReadPixel(srow, sx0 + (x - span.x0), sv.bpp)));
  return out;
}

// Widens each mask bit to a full pixel of ones or zeros, so DrawRect can blend bytewise at any
// target depth.
void MaskRow(BYTE* out, const Span& span, const View& target, const MaskInput& mask, LONG y) {
  const View& mv = *mask.view;
  const BYTE* mrow = mv.Row(y + mask.dy);
  const LONG mx0 = target.left + span.x0 + mask.dx - mv.left;
  // 32 bpp is handled apart because shifting a 32-bit value by 32 is undefined.
  const ULONG ones = span.bpp == 32 ? 0xFFFFFFFF : (1u << span.bpp) - 1;
  for (LONG x = span.x0; x < span.x1; ++x) Put(out, span, x, ReadPixel(mrow, mx0 + (x - span.x0), 1) ? ones : 0);
}

void PatternRow(BYTE* out, BYTE* monoOut, const Span& span, const View& target, const Pattern& pattern, LONG y) {
  const LONG py = Mod(y - pattern.originY, pattern.cy);
  const ULONG ones = span.bpp == 32 ? 0xFFFFFFFF : (1u << span.bpp) - 1;
  // Only the first column needs the modulo; the loop then wraps by comparison. For originX = 5,
  // device x = 2 and cx = 8 it starts at Mod(-3, 8) = 5.
  LONG px = Mod(target.left + span.x0 - pattern.originX, pattern.cx);
  const ULONG* prow = pattern.pixels.data() + std::size_t(py) * pattern.cx;
  const BYTE* mrow = pattern.mono.data() + std::size_t(py) * pattern.cx;
  for (LONG x = span.x0; x < span.x1; ++x) {
    Put(out, span, x, prow[px]);
    if (monoOut != nullptr) Put(monoOut, span, x, mrow[px] ? ones : 0);
    if (++px == pattern.cx) px = 0;
  }
}

}  // namespace

void DrawRect(const View& target, const RECTL& rect, const SourceInput* source, const Pattern* pattern,
              const MaskInput* mask, ROP4 rop4) {
  if (IsEmpty(rect)) return;
  // The low byte applies where the mask is 1, the high byte where it is 0. 0xAACC copies the
  // source under the ones and keeps the destination elsewhere.
  const BYTE fg = BYTE(rop4 & 0xFF), bg = BYTE((rop4 >> 8) & 0xFF);
  const bool masked = fg != bg;
  const bool useSource = source != nullptr && (RopUsesSource(fg) || RopUsesSource(bg));
  // With differing halves and no mask surface the pattern is needed even if neither ROP3 reads it,
  // since its mono form becomes the mask.
  const bool usePattern = pattern != nullptr && (RopUsesPattern(fg) || RopUsesPattern(bg) || (masked && !mask));
  Span span;
  span.bpp = target.bpp;
  span.x0 = rect.left - target.left;
  span.x1 = rect.right - target.left;
  if (span.bpp == 1) {
    // At 1 bpp the span is widened to whole bytes: x0 = 5 and x1 = 18 give b0 = 0 and n = 3. The
    // extra bits are put back after each row.
    span.b0 = std::size_t(span.x0) >> 3;
    span.n = ((std::size_t(span.x1) + 7) >> 3) - span.b0;
  } else {
    span.b0 = std::size_t(span.x0) * (span.bpp / 8);
    span.n = std::size_t(span.x1 - span.x0) * (span.bpp / 8);
  }
  std::vector<BYTE> s(useSource ? span.n : 0), m(masked ? span.n : 0), f(masked ? span.n : 0);
  // Pattern rows repeat every pattern.cy rows: made once each.
  std::vector<std::vector<BYTE>> patternRows, monoRows;
  if (usePattern) patternRows.resize(std::size_t(pattern->cy)), monoRows.resize(std::size_t(pattern->cy));

  // A source overlapping the target above it is read bottom-up.
  bool upward = false;
  // With dy = -1, row 5 reads row 4. Going down, row 4 would already have been overwritten by the
  // time it is read.
  if (useSource && source->view->scan0 == target.scan0 && source->dy < 0) upward = true;
  // Bits left of the rectangle in the first byte and right of it in the last: x0 = 5 keeps 0xF8,
  // x1 = 18 keeps 0x3F. An x1 on a byte boundary keeps nothing.
  const BYTE firstKeep = span.bpp == 1 ? BYTE(0xFF00 >> (span.x0 & 7)) : 0;
  const BYTE lastKeep = span.bpp == 1 && (span.x1 & 7) ? BYTE(0xFF >> (span.x1 & 7)) : 0;
  for (LONG i = 0; i < rect.bottom - rect.top; ++i) {
    const LONG y = upward ? rect.bottom - 1 - i : rect.top + i;
    BYTE* d = target.Row(y) + span.b0;
    // When the ROP3 reads no pattern, p only has to be a valid pointer; the same goes for sp
    // below.
    const BYTE* p = d;
    const BYTE* pm = nullptr;
    if (usePattern) {
      const auto py = std::size_t(Mod(y - pattern->originY, pattern->cy));
      // The horizontal span is the same for all rows, so a pattern row made once serves each later
      // y with the same remainder.
      if (patternRows[py].empty()) {
        patternRows[py].assign(span.n, 0);
        monoRows[py].assign(span.n, 0);
        PatternRow(patternRows[py].data(), monoRows[py].data(), span, target, *pattern, y);
      }
      p = patternRows[py].data();
      pm = monoRows[py].data();
    }
    const BYTE* sp = useSource ? SourceRow(s.data(), d, !masked && fg == 0xCC, span, target, *source, y) : d;
    // Must be read before RopBytes, which changes whole bytes.
    const BYTE keep0 = d[0] & firstKeep, keepN = d[span.n - 1] & lastKeep;
    if (!masked) {
      RopBytes(d, sp, p, span.n, fg);
    } else {
      if (mask != nullptr) {
        MaskRow(m.data(), span, target, *mask, y);
      } else if (pm != nullptr) {
        std::memcpy(m.data(), pm, span.n);
      } else {
        std::memset(m.data(), 0xFF, span.n);
      }
      // Both ROP3s must see the original destination, so the foreground result is worked out in a
      // copy before the background one overwrites d.
      std::memcpy(f.data(), d, span.n);
      RopBytes(f.data(), sp, p, span.n, fg);
      RopBytes(d, sp, p, span.n, bg);
      for (std::size_t k = 0; k < span.n; ++k) d[k] = BYTE((m[k] & f[k]) | (~m[k] & d[k]));
    }
    if (span.bpp == 1) {
      // Also right when the rectangle lies within one byte: for x0 = 2 and x1 = 5 the masks 0xC0
      // and 0x07 both apply to it, and both kept values come from before the drawing.
      d[0] = BYTE((d[0] & ~firstKeep) | keep0);
      d[span.n - 1] = BYTE((d[span.n - 1] & ~lastKeep) | keepN);
    }
  }
}

}  // namespace platform::gdi
