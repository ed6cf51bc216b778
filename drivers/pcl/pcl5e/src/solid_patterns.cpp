/*
 * Turns a GDI mix into a pair of raster operation bytes, and downloads a gray pattern the first
 * time its level is asked for, keeping its id in the caller's cache so that later requests send
 * nothing.
 */
#include "kodo5e/solid_patterns.h"

#include "kodo5e/gray_patterns.h"

namespace kodo5e {

uint16_t MixToRops(MIX mix) {
  // R2_WHITE is 16, so the mask brings it to index 0, which holds 255.
  static constexpr BYTE kRops[16] = {255, 0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 250};
  return uint16_t(kRops[(mix >> 8) & 0xF] << 8 | kRops[mix & 0xF]);
}

int SelectSolidPattern(pcl::PclChannel& channel, int32_t (&cache)[kPatternCacheSize], int32_t& directGrayLevel,
                       uint32_t colour, int32_t halftoneCell, int32_t densityAdjust) {
  int64_t level = GrayLevel(colour);
  if (directGrayLevel != 0) {
    level = colour;
    directGrayLevel = 0;
  }
  if (level < 0 || level >= kPatternCacheSize) return -1;
  int32_t& id = cache[level];
  if (id != 0) return kPatternCached;
  // The offset gives level 0 a nonzero id, since zero marks a level not yet downloaded.
  id = int32_t(level) + 10;
  const ThresholdMatrix matrix = BuildGrayPatterns(halftoneCell, densityAdjust);
  if (!DownloadGrayPattern(channel, id, matrix, int(level))) {
    id = 0;
    return -1;
  }
  return kPatternDownloaded;
}

}  // namespace kodo5e
