#pragma once

// The conversion of a decoded page for a transfer: to the resolution, pixel type and fixed paper
// size that the application or the user chose. The page is scaled by target / page resolution
// (sizes truncated), placed at the top-left corner of the output, cropped where it is larger and
// white where it is smaller.
#include "platform/twain.h"
#include "twain_datasource/page_bitmap.h"

namespace tavds {

struct ConversionTargets {
  TW_UINT16 pixelType = TWPT_BW;  // the output depth: 1, 8 or 24 bits
  bool convertResolution = false;
  float xResolution = 0;  // dots per inch
  float yResolution = 0;
  bool fixedSize = false;
  int paperWidth = 0;  // hundredths of an inch
  int paperHeight = 0;
};

// The targets from the current capabilities (pixel type, X and Y resolution) and the user's
// resolution and size choices.
ConversionTargets CurrentConversionTargets(bool convertResolution, bool fixedSize, int paperWidth, int paperHeight);

// The largest output the conversion makes, in bytes.
inline constexpr std::uint64_t kMaxConvertedBytes = 256u << 20;

// Throws std::runtime_error for a fixed size below 1, a resolution below 1 dpi, or an output
// beyond kMaxConvertedBytes. For a JPEG page, the resolution is converted only when it differs
// from the target.
// A page that needs no conversion comes back as it is (moved, when the caller gives it up).
PageBitmap ResampleBitonalPage(PageBitmap page, const ConversionTargets& targets);
PageBitmap ResampleJpegPage(PageBitmap page, const ConversionTargets& targets);

}  // namespace tavds
