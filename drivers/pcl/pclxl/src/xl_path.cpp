// Line path steps, as narrow as every step of the batch allows.
#include "kodoxl/xl_path.h"

#include <algorithm>

namespace kodoxl {

// Turns a batch of points into x, y steps, each measured from the point before it. The first pass
// picks one width for the whole batch: a single step of 128 makes them all two bytes wide.
BYTE EncodeXlLineSteps(POINTL current, const POINTL* points, std::size_t count, std::vector<BYTE>& data) {
  data.clear();
  auto fitsByte = [](LONG step) { return step >= -128 && step <= 127; };
  bool narrow = true;
  POINTL at = current;
  for (std::size_t i = 0; i < count; ++i) {
    narrow = narrow && fitsByte(points[i].x - at.x) && fitsByte(points[i].y - at.y);
    at = points[i];
  }
  at = current;
  for (std::size_t i = 0; i < count; ++i) {
    for (LONG step : {points[i].x - at.x, points[i].y - at.y}) {
      data.push_back(BYTE(step));
      // Low byte first: 300 goes out as 2C 01.
      if (!narrow) data.push_back(BYTE(uint16_t(int16_t(step)) >> 8));
    }
    at = points[i];
  }
  return narrow ? kXlPointsSignedByte : kXlPointsSignedInt16;
}

}  // namespace kodoxl
