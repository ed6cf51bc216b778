#pragma once

// Two small geometric routines both PCL drivers use across their drawing code.
#include <cstdint>

#include "platformgdi/ddi.h"

namespace pcl {

// The overlap of two rectangles, or four zeros when they do not overlap in either direction.
RECTL IntersectRect(const RECTL& a, const RECTL& b);

// The smallest r with r * r >= a * a + b * b: the length of a vector rounded up.
int64_t CeilHypot(LONG a, LONG b);

}  // namespace pcl
