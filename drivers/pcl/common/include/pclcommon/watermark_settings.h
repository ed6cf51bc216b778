#pragma once

// The watermark settings of the job's DEVMODE as both PCL drivers read them: the words of
// `watermarkPlacement` (764 onward), the italic byte at 772 and the advance of each text character
// from 796 on.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pclcommon/settings.h"

namespace pcl {

// Indexes of `watermarkPlacement`.
enum WatermarkPlacement : int {
  kWatermarkSize = 0,  // points
  kWatermarkBold = 1,
  kWatermarkItalicWord = 2,  // its first byte is the italic setting
  kWatermarkAngle = 3,       // degrees
  kWatermarkPosition = 4,    // 1 centred
  kWatermarkOffsetX = 5,     // 1/200 of the page
  kWatermarkOffsetY = 6,
  kWatermarkDiagonal = 7,
};

inline BYTE WatermarkItalic(const PclDevmode& d) {
  return reinterpret_cast<const BYTE*>(&d.watermarkPlacement[kWatermarkItalicWord])[0];
}

// The advance setting of text character i (i below the text's 50 characters).
inline int32_t WatermarkAdvance(const PclDevmode& d, std::size_t i) {
  constexpr std::size_t kAdvancesAt = 796;
  int32_t a = 0;
  std::memcpy(&a, reinterpret_cast<const BYTE*>(&d) + kAdvancesAt + 4 * i, 4);
  return a;
}
static_assert(offsetof(PclDevmode, watermarkPlacement) + 4 * 8 == 796);

}  // namespace pcl
