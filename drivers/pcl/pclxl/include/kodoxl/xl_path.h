#pragma once

// The point data of kodoxl's line paths.
#include <cstddef>
#include <vector>

#include "platformgdi/ddi.h"

namespace kodoxl {

inline constexpr BYTE kXlPointsSignedByte = 1;
inline constexpr BYTE kXlPointsSignedInt16 = 3;

// The steps of a line batch from `current` through `points` (device dots), point to point, as
// LineRelPath data (dx, dy a point): signed bytes when every step lies within -128..127 on both
// axes, else 16-bit little-endian values. Answers the PointType.
BYTE EncodeXlLineSteps(POINTL current, const POINTL* points, std::size_t count, std::vector<BYTE>& data);

}  // namespace kodoxl
