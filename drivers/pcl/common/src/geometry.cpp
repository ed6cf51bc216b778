/*
 * Integer geometry without shared state: the overlap of two rectangles, and the length of a vector
 * rounded up to a whole unit.
 */
#include "pclcommon/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pcl {

RECTL IntersectRect(const RECTL& a, const RECTL& b) {
  const RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
  // Rectangles that only touch have no overlap; every empty result becomes the same all-zero
  // rectangle.
  if (r.left >= r.right || r.top >= r.bottom) return RECTL{0, 0, 0, 0};
  return r;
}

int64_t CeilHypot(LONG a, LONG b) {
  // Magnitudes of at most 2^31: the sum of squares and r * r fit 64 bits.
  const uint64_t x = uint64_t(std::llabs(a));
  const uint64_t y = uint64_t(std::llabs(b));
  if (x == 0) return int64_t(y);
  if (y == 0) return int64_t(x);
  const uint64_t sum = x * x + y * y;
  // The floating-point root is only a first guess. The loops move it to the smallest integer whose
  // square reaches the sum: 1 and 1 give a sum of 2, a guess of 1 and a result of 2.
  uint64_t r = uint64_t(std::sqrt(static_cast<long double>(sum)));
  while (r * r < sum) ++r;
  while (r > 0 && (r - 1) * (r - 1) >= sum) --r;
  return int64_t(r);
}

}  // namespace pcl
