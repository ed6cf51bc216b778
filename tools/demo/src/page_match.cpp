#include "demo/page_match.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace demo {
namespace {

// Black cells a row (rows true) or a column.
std::vector<long> Profile(const CellPage& page, bool rows) {
  std::vector<long> counts(rows ? page.height : page.width, 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.black[y * page.width + x]) ++counts[rows ? y : x];
  return counts;
}

// The shift s within ±range for which printed[i] best lines up with reference[i + s]; the
// smallest shift among equals.
int BestShift(const std::vector<long>& printed, const std::vector<long>& reference, int range) {
  int best = 0;
  long long bestScore = -1;
  for (int magnitude = 0; magnitude <= range; ++magnitude) {
    for (const int s : {magnitude, -magnitude}) {
      long long score = 0;
      for (int i = 0; i < static_cast<int>(printed.size()); ++i) {
        const int j = i + s;
        if (j >= 0 && j < static_cast<int>(reference.size()))
          score += static_cast<long long>(printed[i]) * reference[j];
      }
      if (score > bestScore) bestScore = score, best = s;
    }
  }
  return best;
}

bool NearBlack(const CellPage& page, int x, int y) {
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i)
      if (page.At(x + i, y + j)) return true;
  return false;
}

long Overlap(const CellPage& printed, const CellPage& reference, int dx, int dy) {
  long both = 0;
  for (int y = 0; y < printed.height; ++y)
    for (int x = 0; x < printed.width; ++x)
      if (printed.black[y * printed.width + x] && reference.At(x + dx, y + dy)) ++both;
  return both;
}

double Agreement(const CellPage& printed, const CellPage& reference, int dx, int dy) {
  long black = 0, agreeing = 0;
  for (int y = 0; y < printed.height; ++y)
    for (int x = 0; x < printed.width; ++x)
      if (printed.black[y * printed.width + x]) ++black, agreeing += NearBlack(reference, x + dx, y + dy);
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x)
      if (reference.black[y * reference.width + x]) ++black, agreeing += NearBlack(printed, x - dx, y - dy);
  return black == 0 ? 1.0 : static_cast<double>(agreeing) / static_cast<double>(black);
}

// The black cells' extent across and down, in cells; 0 for a page without black.
std::pair<int, int> Extent(const CellPage& page) {
  int left = page.width, right = -1, top = page.height, bottom = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.black[y * page.width + x])
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  return right < 0 ? std::pair{0, 0} : std::pair{right - left + 1, bottom - top + 1};
}

// The size of the printed page's black against the reference's, both axes together; 1 when either
// page is empty, when the extents differ by no more than the two cells halftoning and the offset
// may add, or when they are too far apart (beyond half or double) to be one page.
double ScaleOf(const CellPage& printed, const CellPage& reference) {
  const auto [pw, ph] = Extent(printed);
  const auto [rw, rh] = Extent(reference);
  if (pw + ph == 0 || rw + rh == 0 || (std::abs(pw - rw) <= 2 && std::abs(ph - rh) <= 2)) return 1;
  const double scale = static_cast<double>(pw + ph) / (rw + rh);
  return scale < 0.5 || scale > 2 ? 1 : scale;
}

}  // namespace

CellPage ToCells(const QImage& page, int cell) {
  const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
  CellPage cells;
  cells.width = (grey.width() + cell - 1) / cell;
  cells.height = (grey.height() + cell - 1) / cell;
  std::vector<long> darkness(static_cast<std::size_t>(cells.width) * cells.height, 0);
  std::vector<long> pixels(darkness.size(), 0);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      const std::size_t index = static_cast<std::size_t>(y / cell) * cells.width + x / cell;
      darkness[index] += 255 - row[x];
      ++pixels[index];
    }
  }
  cells.black.resize(darkness.size());
  for (std::size_t i = 0; i < darkness.size(); ++i) cells.black[i] = 2 * darkness[i] >= 255 * pixels[i];
  return cells;
}

PageMatch MatchPages(const QImage& printed, const QImage& reference, int cell, int maxShift) {
  const CellPage p = ToCells(printed, cell);
  CellPage r = ToCells(reference, cell);
  const double scale = ScaleOf(p, r);
  if (scale != 1)
    r = ToCells(reference.scaled(qRound(reference.width() * scale), qRound(reference.height() * scale),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                cell);
  const int range = (maxShift + cell - 1) / cell;
  int dx = BestShift(Profile(p, false), Profile(r, false), range);
  int dy = BestShift(Profile(p, true), Profile(r, true), range);
  // The profiles place each axis alone; the cells settle both together.
  long best = Overlap(p, r, dx, dy);
  int bestX = dx, bestY = dy;
  for (int y = dy - 1; y <= dy + 1; ++y)
    for (int x = dx - 1; x <= dx + 1; ++x)
      if (const long both = Overlap(p, r, x, y); both > best) best = both, bestX = x, bestY = y;
  dx = bestX, dy = bestY;
  return PageMatch{scale, dx * cell, dy * cell, Agreement(p, r, dx, dy)};
}

}  // namespace demo
