#pragma once

// Paths: figures of line and Bezier runs in 28.4 device coordinates, enumerated in batches, and
// the scanline filler.
#include <vector>

#include "draw.h"

namespace platform::gdi {

struct Run {
  bool bezier = false;
  std::vector<POINTFIX> points;  // Bezier runs: three points a curve
};

struct Figure {
  POINTFIX start{};
  std::vector<Run> runs;
  bool closed = false;
};

struct Path {
  PATHOBJ obj{};
  std::vector<Figure> figures;
  bool open = false;  // the last figure takes more segments
  // Enumeration: figure, run, point within the run; the batch's points.
  std::size_t figure = 0, run = 0, point = 0;
  std::vector<POINTFIX> batch;
};

Path* PathOf(PATHOBJ* ppo);

// Each figure as a polygon (curves flattened within a quarter pixel), closed or not.
struct Polygon {
  std::vector<POINTFIX> points;
  bool closed = false;
};
std::vector<Polygon> Flatten(PATHOBJ* ppo);

// Pixels whose centres lie inside the closed polygons (winding or alternate), as y-x banded
// rectangles, kept inside `limit`.
std::vector<RECTL> FillSpans(const std::vector<Polygon>& polygons, bool winding, const RECTL& limit);

// The outline of the polygons stroked with a geometric pen (widened in world space through pxo).
bool Geometric(std::vector<Polygon>& out, const std::vector<Polygon>& polygons, XFORMOBJ* pxo, const LINEATTRS& attrs);

// Fills the rectangles of `rects` (clipped by pco) with the brush and mix.
bool FillRects(SURFOBJ* pso, const std::vector<RECTL>& rects, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix);

}  // namespace platform::gdi
