#pragma once

// kodo5e's HP-GL/2 vectors: line attributes from GDI's, and paths as polyline-encoded ("PE") moves
// and lines with absolute Bezier curves ("BZ"). One HP-GL/2 unit is one device pixel.
#include <cstdint>
#include <functional>
#include <string>

#include "pclcommon/output.h"
#include "pclcommon/remembered_commands.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

// What the vector writers read and keep of their device context.
struct Hpgl2Target {
  pcl::PclChannel& channel;
  pcl::RememberedCommands& memory;
  int32_t& inPolygonMode;               // 1 between "PM0" and "PM2"
  const POINTL* glyphOrigin = nullptr;  // while text is drawn as paths: added to every point
};

// A number of a polyline-encoded instruction (8-bit mode): 2v, or 1 - 2v when negative, in base 64
// digits from the lowest, each digit + 63 but the last, which is + 191.
void AppendPeNumber(std::string& out, int32_t value);

// The input window "IW<left>,<top>,<right>,<bottom>;" of a rectangle, or "IW;" (the whole page)
// without one, when it differs from the last one sent.
BOOL WriteInputWindowIfChanged(Hpgl2Target& target, const RECTL* window);

// A 28.4 coordinate rounded to a whole pixel.
inline int32_t PixelOfFix(FIX v) { return ((v >> 3) + 1) >> 1; }

// The pen width of a geometric line `width` wide along a direction of `angle` degrees (0 to 90):
// scaled by the transform, at least one pixel, sent as "PW<mm>;" in hundredths of a millimetre
// when it differs from the last one.
BOOL SetGeometricPenWidth(Hpgl2Target& target, float width, XFORMOBJ* transform, double angle);

// The line attributes: for a geometric line the ends, join and miter limit ("LA1,...") and its pen
// width; for a cosmetic line its pen width and line type (a style as "UL8,...;LT8,...,1", else
// "LT;"). Each command only when it changed.
BOOL SetHpgl2LineAttributes(Hpgl2Target& target, const LINEATTRS& attributes, XFORMOBJ* transform);

// The next batch of a path into `batch`; FALSE after the last one (which is still filled in).
using PathBatchSource = std::function<BOOL(PATHDATA& batch)>;

// Writes a path: the input window (the rectangle, else "IW;") when it changed; per sub-path a
// pen-up absolute move to its start (entering polygon mode first for a fill), relative lines, and
// Bezier triples as "PD;BZ" in absolute pixels; a closed sub-path returns to its start and "PM1;"
// separates sub-paths. Geometric attributes set the pen width for each batch's direction. FALSE
// when a write fails or a Bezier batch does not hold whole triples.
BOOL EmitHpgl2Path(Hpgl2Target& target, PATHOBJ* path, const RECTL* window, bool fill, const LINEATTRS* lineAttributes,
                   XFORMOBJ* transform);
BOOL EmitHpgl2Batches(Hpgl2Target& target, ULONG curves, const PathBatchSource& next, const RECTL* window, bool fill,
                      const LINEATTRS* lineAttributes, XFORMOBJ* transform);

}  // namespace kodo5e
