#pragma once

// kodo5e's watermark record and the download of the watermark's characters from the TrueType font
// selected into a device context, as a format 16 soft font.
#include <cstdint>

#include "pclcommon/pdev.h"
#include "platformgdi/dc_objects.h"

namespace kodo5e {

struct WatermarkRecord {
  WCHAR text[32];      // the first 31 characters and a NUL
  WCHAR faceName[32];  // at most 31 characters and a NUL
  int32_t size;        // in label units
  int32_t bold;        // 1 for a bold setting of exactly 700
  int32_t italic;
  int32_t centreX;
  int32_t centreY;
  int32_t fontHeight;
  int32_t grayLevel;  // density / 2
  int32_t fontId;
};
static_assert(sizeof(WatermarkRecord) == 160);

// The code each text character was downloaded under: the character itself below 256, else 0x8000
// plus its first position in the text.
uint16_t WatermarkCharacterCode(const WCHAR* text, std::size_t position);

// Sends the soft font header and one character block for each character of the record's text
// (each character once, the space never), reading the font through `dc`, then labels the
// characters in HP-GL/2 and deletes the font. False when the font cannot be read or a character
// cannot be sent; what was written stays in the stream.
BOOL DownloadWatermarkFont5e(HDC dc, const WatermarkRecord& record, pcl::PclPdev& pdev);

}  // namespace kodo5e
