/*
 * Turns a path into HP-GL/2 text, with moves and straight lines in the compact PE encoding and
 * curves as BZ commands. EmitHpgl2Path rewinds the path and gives EmitHpgl2Batches a callback that
 * fetches one batch after another, and each batch is converted to pixels and sent before the next
 * is fetched. The target carries the state that outlives a call: the remembered settings, against
 * which a new window, pen width or line type is compared before sending, and the polygon mode
 * flag. That flag is still set on return, so ending and painting the polygon falls to the caller.
 * A failed write stops the work at once, with the earlier commands already sent.
 */
#include "kodo5e/hpgl2_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"

namespace kodo5e {

namespace {

BOOL Send(Hpgl2Target& t, const std::string& text) {
  return pcl::WriteDeviceBytes(&t.channel, text.data(), DWORD(text.size()));
}

std::string Fraction(uint32_t value, int decimals) {
  char text[24];
  const int length = pcl::FormatDecimalFraction(value, text, sizeof text, decimals);
  return length > 0 ? std::string(text, std::size_t(length)) : std::string();
}

// Writes the pen width text when it differs from the last one.
BOOL WritePenWidthIfChanged(Hpgl2Target& t, const std::string& text) {
  if (text == t.memory.lastPenWidth) return TRUE;
  return pcl::WritePenWidth(t.channel, t.memory, text.c_str());
}

// Truncates toward zero, so 2.9 gives 2. NaN is caught first because std::clamp would let it
// through and converting it to an integer is undefined.
int32_t Clamp(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// A null window sends the bare IW, which puts the window back to its default. The comparison is
// made on the finished text, so null and a rectangle go through the same check.
BOOL WriteInputWindowIfChanged(Hpgl2Target& t, const RECTL* window) {
  char text[64];
  if (window == nullptr)
    std::strcpy(text, "IW;");
  else if (pcl::FormatPcl(text, "IW%d,%d,%d,%d;", {window->left, window->top, window->right, window->bottom}) < 0)
    return FALSE;
  if (std::strcmp(text, t.memory.lastInputWindow) == 0) return TRUE;
  return pcl::WriteInputWindow(t.channel, t.memory, text);
}

// The sign goes into the lowest bit and the magnitude above it, then the number is cut into
// six-bit digits, lowest first. Digits that have a successor are based at 63 and the last one at
// 191, which is how the reader finds the end. For -40, v is 81: the first byte is 17 + 63 = 80,
// and the remaining 1 gives 192.
void AppendPeNumber(std::string& out, int32_t value) {
  uint32_t v = value >= 0 ? uint32_t(value) * 2 : 1 + uint32_t(-int64_t(value)) * 2;
  while (v > 63) {
    out += char((v & 63) + 63);
    v >>= 6;
  }
  out += char(v + 191);
}

// Blends the two axis scales by the stroke's angle: at 0 degrees the width follows eM22, at 90 it
// follows eM11. With scales of eM11 = 2 and eM22 = 1, an angle of 45 gives k = 1.5. Without a
// scaling transform k stays 1.
BOOL SetGeometricPenWidth(Hpgl2Target& t, float width, XFORMOBJ* transform, double angle) {
  double k = 1.0;
  XFORML matrix{};
  if (transform != nullptr) {
    const ULONG kind = XFORMOBJ_iGetXform(transform, &matrix);
    if (kind == GX_SCALE || kind == GX_GENERAL)
      k = std::fabs(matrix.eM22) + (angle / 90.0) * (std::fabs(matrix.eM11) - std::fabs(matrix.eM22));
  }
  // At least one pixel, so a thin or strongly reduced pen still leaves a mark. The 64-bit type
  // keeps the multiplication below from overflowing; 10 pixels give 84670 / 2000 = 42 hundredths.
  const int64_t pixels = std::max<int64_t>(1, Clamp(k * width));
  const uint32_t hundredths = uint32_t(std::min<int64_t>(pixels * 8467 / 2000, UINT32_MAX));
  return WritePenWidthIfChanged(t, "PW" + Fraction(hundredths, 2) + ";");
}

// The LA_GEOMETRIC flag decides which member of the width and style unions is valid: geometric
// pens read the float, cosmetic pens the integer. The geometric branch returns early and passes 90
// degrees, so its first width uses eM11 until a subpath sets its own angle.
BOOL SetHpgl2LineAttributes(Hpgl2Target& t, const LINEATTRS& a, XFORMOBJ* transform) {
  if ((a.fl & LA_GEOMETRIC) != 0) {
    // Caps and joins other than those tested fall back to 1, a butt end and a mitred join.
    const int ends = a.iEndCap == ENDCAP_ROUND ? 4 : a.iEndCap == ENDCAP_SQUARE ? 2 : 1;
    const int join = a.iJoin == JOIN_ROUND ? 4 : a.iJoin == JOIN_BEVEL ? 5 : 1;
    const int miter = Clamp(std::max(1.0f, a.eMiterLimit));
    char text[64];
    if (pcl::FormatPcl(text, "LA1,%d,2,%d,3,%d;", {ends, join, miter}) < 0 ||
        !pcl::WriteLineAttributesIfChanged(t.channel, t.memory, text))
      return FALSE;
    return SetGeometricPenWidth(t, a.elWidth.e, transform, 90.0);
  }
  const LONG width = a.elWidth.l;
  const std::string pen = width == 1 ? "PW0.084;" : width == 3 ? "PW0.104;" : "PW" + std::to_string(width) + ";";
  if (!WritePenWidthIfChanged(t, pen)) return FALSE;
  if ((a.fl & LA_ALTERNATE) != 0) return TRUE;
  std::string type = "LT;";
  if (a.cstyle > 0 && a.pstyle != nullptr) {
    int64_t sum = 0;
    for (ULONG i = 0; i < a.cstyle; ++i) sum += a.pstyle[i].l;
    type = "UL8";
    uint64_t dashes = 0;
    for (ULONG i = 0; i < a.cstyle; ++i) {
      // Each entry becomes its share of the whole pattern in hundredths of a percent. Lengths 3
      // and 1 sum to 4 and give 7500 and 2500. A sum of zero yields zeros instead of a division by
      // zero.
      const int64_t d = sum > 0 ? std::clamp<int64_t>(int64_t(a.pstyle[i].l) * 10000 / sum, 0, UINT32_MAX) : 0;
      dashes += uint64_t(d);
      type += "," + Fraction(uint32_t(d), 2);
    }
    // The pattern length is derived from the shares actually written: when they add up to 10000,
    // the product 40000 with four decimals is a length of 4.
    type += ";LT8," + Fraction(uint32_t(std::min<uint64_t>(dashes * 4, UINT32_MAX)), 4) + ",1";
  }
  return pcl::WriteLineTypeIfChanged(t.channel, t.memory, type.c_str());
}

// A path without curves succeeds and sends nothing, not even the window.
BOOL EmitHpgl2Batches(Hpgl2Target& t, ULONG curves, const PathBatchSource& next, const RECTL* window, bool fill,
                      const LINEATTRS* lineAttributes, XFORMOBJ* transform) {
  if (curves == 0) return TRUE;
  if (!WriteInputWindowIfChanged(t, window)) return FALSE;
  const bool geometric = lineAttributes != nullptr && (lineAttributes->fl & LA_GEOMETRIC) != 0;
  // Glyph origins are whole pixels and path points are FIX values with four fraction bits, hence
  // the factor of 16.
  const FIX dx = t.glyphOrigin != nullptr ? t.glyphOrigin->x * 16 : 0;
  const FIX dy = t.glyphOrigin != nullptr ? t.glyphOrigin->y * 16 : 0;
  // Both points live outside the loop because a subpath may span several batches, and only its
  // first batch carries the begin flag.
  POINTL start{0, 0}, current{0, 0};
  std::vector<POINTL> points;
  BOOL more = TRUE;
  while (more) {
    PATHDATA batch{};
    // PATHOBJ_bEnum returns FALSE together with the last batch, so the batch is processed in full
    // before `more` ends the loop.
    more = next(batch);
    points.clear();
    for (ULONG i = 0; i < batch.count && batch.pptfx != nullptr; ++i)
      points.push_back(POINTL{PixelOfFix(batch.pptfx[i].x + dx), PixelOfFix(batch.pptfx[i].y + dy)});
    std::size_t at = 0;
    if ((batch.flags & PD_BEGINSUBPATH) != 0 && !points.empty()) {
      start = current = points[0];
      at = 1;
      // In PE, "<" lifts the pen and "=" makes the next pair absolute; the polylines that follow
      // are relative to this point.
      std::string move = "PE=<";
      AppendPeNumber(move, start.x);
      AppendPeNumber(move, start.y);
      if (!Send(t, move + ";")) return FALSE;
      // Polygon mode is entered after the move, so the start point becomes the first vertex. The
      // flag keeps later subpaths in the same polygon instead of beginning a new one.
      if (fill && t.inPolygonMode == 0) {
        if (!Send(t, "PM0")) return FALSE;
        t.inPolygonMode = 1;
      }
      // The stroke direction is taken from the batch's first point to its last. Absolute
      // differences keep the angle between 0 and about 90, the range SetGeometricPenWidth blends
      // over.
      if (geometric) {
        const double ddx = std::fabs(double(batch.pptfx[batch.count - 1].x) - batch.pptfx[0].x);
        const double ddy = std::fabs(double(batch.pptfx[batch.count - 1].y) - batch.pptfx[0].y);
        if (!SetGeometricPenWidth(t, lineAttributes->elWidth.e, transform, std::atan2(ddy, ddx) * 180 / 3.143))
          return FALSE;
      }
    }
    const std::size_t rest = points.size() - at;
    if ((batch.flags & PD_BEZIERS) != 0) {
      // A curve takes three points, two controls and an end, so a remainder means a malformed
      // batch.
      if (rest % 3 != 0) return FALSE;
      for (; at < points.size(); at += 3) {
        if (window != nullptr && !WriteInputWindowIfChanged(t, window)) return FALSE;
        char text[128];
        const POINTL* p = &points[at];
        if (pcl::FormatPcl(text, "PD;BZ%d,%d,%d,%d,%d,%d;", {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}) < 0 ||
            !Send(t, text))
          return FALSE;
        // BZ is sent with absolute coordinates, but a later polyline or closing line measures from
        // `current`, so it must follow the curve's end.
        current = p[2];
      }
    } else if (rest > 0) {
      std::string line = "PE";
      for (; at < points.size(); ++at) {
        AppendPeNumber(line, points[at].x - current.x);
        AppendPeNumber(line, points[at].y - current.y);
        current = points[at];
      }
      if (!Send(t, line + ";")) return FALSE;
    }
    if ((batch.flags & PD_ENDSUBPATH) != 0) {
      if ((batch.flags & PD_CLOSEFIGURE) != 0) {
        std::string close = "PE";
        AppendPeNumber(close, start.x - current.x);
        AppendPeNumber(close, start.y - current.y);
        current = start;
        if (!Send(t, close + ";")) return FALSE;
      }
      // PM1 ends one subpolygon and keeps polygon mode open for the next, so it is left out after
      // the final batch.
      if (more && !Send(t, "PM1;")) return FALSE;
    }
  }
  return TRUE;
}

BOOL EmitHpgl2Path(Hpgl2Target& t, PATHOBJ* path, const RECTL* window, bool fill, const LINEATTRS* lineAttributes,
                   XFORMOBJ* transform) {
  // The enumeration is restarted so that a path which was already walked delivers its batches from
  // the beginning again.
  if (path == nullptr) return FALSE;
  PATHOBJ_vEnumStart(path);
  return EmitHpgl2Batches(
      t, path->cCurves, [path](PATHDATA& batch) { return PATHOBJ_bEnum(path, &batch); }, window, fill, lineAttributes,
      transform);
}

}  // namespace kodo5e
