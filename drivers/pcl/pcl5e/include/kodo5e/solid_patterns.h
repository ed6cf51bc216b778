#pragma once

// Solid colours as kodo5e draws them: the raster operations of a GDI mix, and the grey-shade user
// pattern of a colour, downloaded once a document and then selected by its id.
#include <cstdint>

#include "pclcommon/output.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

inline constexpr int kPatternCacheSize = 257;

// The kinds a pattern selection answers.
inline constexpr int kPatternDownloaded = 4;
inline constexpr int kPatternCached = 5;

// The foreground (low byte) and background (high byte) raster operations of a mix.
uint16_t MixToRops(MIX mix);

// Makes the pattern of a solid colour's grey current: kPatternCached when the document already
// holds it (nothing sent), kPatternDownloaded after downloading it as id grey + 10 with the
// context's thresholds, -1 when the download fails (the cache then forgets it) or the grey lies
// outside the cache. With directGrayLevel set the colour value is the grey itself, once.
int SelectSolidPattern(pcl::PclChannel& channel, int32_t (&patternCache)[kPatternCacheSize], int32_t& directGrayLevel,
                       uint32_t colour, int32_t halftoneCell, int32_t densityAdjust);

}  // namespace kodo5e
