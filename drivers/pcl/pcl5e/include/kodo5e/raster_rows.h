#pragma once

// One-bit images sent as PCL raster graphics: the rows of a raster transfer, delta-row compressed
// against the previous row when the image is taller than one row.
#include <cstdint>
#include <vector>

#include "pclcommon/output.h"
#include "platform/types.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

// Delta-row compression (raster compression method 3) of one row of `length` bytes against the
// seed row. A row equal to the seed sets `identical` and produces nothing; otherwise `compressed`
// holds the row's commands: each a command byte (count - 1 in the top three bits, the offset from
// the end of the previous run in the low five; an offset of 31 or more continues in bytes of 255
// and one below 255) and 1 to 8 replacement bytes. `reserved` is always cleared.
BOOL CompressDeltaRow(const BYTE* seed, const BYTE* row, int32_t length, std::vector<BYTE>& compressed, BOOL& identical,
                      BOOL& reserved);

// Sends the part of a one-bit image (height rows of stride bytes, width pixels, placed at target
// on the page) that lies within clip: cursor, raster height and width, start, compression mode,
// the rows, end. Rows are shifted left when the clip starts right of the target. bandTop is the
// page row of the current band's top (0 when the page is not banded). False when a write or the
// compression fails; a started transfer is always ended.
BOOL SendMonoRaster(const RECTL& clip, const RECTL& target, const BYTE* buffer, int32_t stride, int32_t height,
                    pcl::PclChannel& channel, int32_t width, LONG bandTop);

}  // namespace kodo5e
