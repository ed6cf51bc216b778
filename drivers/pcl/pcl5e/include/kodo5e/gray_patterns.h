#pragma once

// The dither thresholds of kodo5e and the grey-shade patterns made from them: one 12 x 12 or
// 16 x 16 pattern for each grey level 0 (black) to 127 (white), downloaded as PCL user patterns.
#include <cstdint>
#include <span>

#include "kodo5e/stretch_halftone.h"
#include "pclcommon/output.h"

namespace kodo5e {

// The constant tables: for each cell of the matrix in row order its rank in the dither order, and
// for each rank a threshold, falling with the rank.
extern const BYTE kOrder12[144];
extern const BYTE kCurve12[144];
extern const BYTE kOrder16[256];
extern const BYTE kCurve16[256];

inline constexpr int kGrayLevels = 128;

// The thresholds of a context: 12 x 12 when halftoneCell is 1, else 16 x 16; each densityAdjust +
// the curve at the cell's rank, kept within 1..254.
ThresholdMatrix BuildGrayPatterns(int32_t halftoneCell, int32_t densityAdjust);

// The grey of a solid colour 0x00BBGGRR: 0 (black) to 127 (white).
int GrayLevel(uint32_t colour);

// The pattern of a grey level: rows of 2 bytes (a 12-pixel row leaves its last four bits 0), a cell
// black where 2 x level is below its threshold. Answers the bytes written (24 or 32) into `out`.
int GrayLevelPattern(const ThresholdMatrix& matrix, int level, BYTE (&out)[32]);

// The header in front of a downloaded pattern's bytes.
#pragma pack(push, 1)
struct PatternHeader {
  BYTE format;         // 20: with resolution
  BYTE continuation;   // 0
  BYTE pixelEncoding;  // 1: one bit a pixel
  BYTE reserved;
  BYTE height[2];  // big-endian
  BYTE width[2];
  BYTE xResolution[2];
  BYTE yResolution[2];
};
#pragma pack(pop)
static_assert(sizeof(PatternHeader) == 12);

// Sends one-bit pattern rows (width x height, rows of (width + 7) / 8 bytes, a 1 bit black) as
// user pattern `id`: ESC *c<id>G, ESC *c<n>W, the header and the rows.
BOOL DownloadPattern(pcl::PclChannel& channel, int32_t id, int32_t width, int32_t height, std::span<const BYTE> bits);

// Sends a grey level's pattern as user pattern `id`.
BOOL DownloadGrayPattern(pcl::PclChannel& channel, int32_t id, const ThresholdMatrix& matrix, int level);

}  // namespace kodo5e
