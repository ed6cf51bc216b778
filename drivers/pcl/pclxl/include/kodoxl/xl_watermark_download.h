#pragma once

// kodoxl's watermark record and the download of the watermark's characters from the TrueType font
// selected into a device context, as a PCL XL font, drawn and removed again.
#include <cstdint>

#include "pclcommon/pdev.h"
#include "platformgdi/dc_objects.h"

namespace kodoxl {

struct WatermarkRecord {
  WCHAR text[31];       // the first 30 characters and a NUL
  WCHAR faceName[101];  // at most 100 characters and a NUL
  int32_t heightDots;
  int32_t bold;
  int32_t italic;
  int32_t centreX;
  int32_t centreY;
  float angle;
  int32_t sizePoints;
  int32_t fontId;
  int32_t pageHeight;
  int32_t pageWidth;
  int32_t resolution;
  BYTE charSet;
  BYTE pitchAndFamily;
};

// Sends the font header, one ReadChar for each character of the record's text (each once, the
// space never), the text from its start point with the advances of the job's watermark settings,
// and RemoveFont. False when the font cannot be read or a character cannot be sent: the text is
// then not drawn and the font not removed.
BOOL DownloadWatermarkFontXl(pcl::PclPdev& pdev, const WatermarkRecord& record, HDC dc);

}  // namespace kodoxl
