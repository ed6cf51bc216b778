#pragma once

// A printed page held against the reference rendering of the same page at the same resolution:
// how much smaller it was drawn (a page shrunk to fit the printable area), where it lies on the
// reference (the printer's margins shift it) and how many of the black pixels agree.
//
// The scale is the ratio of the extents of the black cells on both pages; the reference is scaled
// by it before the offset is searched.
//
// Both pages are seen in square cells of `cell` pixels, a cell black when at least half of it is
// dark, so a halftoned grey and the same grey rendered smoothly look alike. The offset is found
// from the rows' and columns' black counts and settled on the cells themselves; a black cell of
// either page agrees when the other page has a black cell within one cell of it there.
#include <QImage>
#include <cstdint>
#include <vector>

namespace demo {

// A page as black and white cells, row by row (1 black).
struct CellPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> black;

  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && black[y * width + x]; }
};

CellPage ToCells(const QImage& page, int cell);

struct PageMatch {
  // The printed page is the reference drawn at this size (1 when the black extents are alike).
  double scale = 1;
  // The printed page's pixel (x, y) shows the scaled reference's pixel (x + dx, y + dy).
  int dx = 0;
  int dy = 0;
  // Agreeing black cells of both pages over all their black cells; 1 when neither has any.
  double agreement = 1;
};

// `maxShift` bounds the offset, in pixels, either way.
PageMatch MatchPages(const QImage& printed, const QImage& reference, int cell, int maxShift);

}  // namespace demo
