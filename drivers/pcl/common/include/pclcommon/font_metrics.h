#pragma once

// The metrics resource of a resident printer font: a printer font metrics file (little-endian)
// compiled into the driver module. The reader checks every offset and length against the
// resource before it hands out a value, so a damaged resource is refused, never read past.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/types.h"

namespace pcl {

// The extended text metrics, 26 16-bit fields in their published order.
struct ExtTextMetrics {
  int16_t etmSize;
  int16_t etmPointSize;
  int16_t etmOrientation;
  int16_t etmMasterHeight;
  int16_t etmMinScale;
  int16_t etmMaxScale;
  int16_t etmMasterUnits;
  int16_t etmCapHeight;
  int16_t etmXHeight;
  int16_t etmLowerCaseAscent;
  int16_t etmLowerCaseDescent;
  int16_t etmSlant;
  int16_t etmSuperScript;
  int16_t etmSubScript;
  int16_t etmSuperScriptSize;
  int16_t etmSubScriptSize;
  int16_t etmUnderlineOffset;
  int16_t etmUnderlineWidth;
  int16_t etmDoubleUpperUnderlineOffset;
  int16_t etmDoubleLowerUnderlineOffset;
  int16_t etmDoubleUpperUnderlineWidth;
  int16_t etmDoubleLowerUnderlineWidth;
  int16_t etmStrikeOutOffset;
  int16_t etmStrikeOutWidth;
  uint16_t etmKernPairs;
  uint16_t etmKernTracks;
};
static_assert(sizeof(ExtTextMetrics) == 52);

// What the drivers read of a metrics resource; the names and the extent table point into it.
struct FontMetrics {
  uint16_t dfVertRes, dfHorizRes;
  int16_t dfAscent, dfInternalLeading, dfExternalLeading;
  BYTE dfItalic, dfUnderline, dfStrikeOut;
  uint16_t dfWeight;
  BYTE dfCharSet;
  uint16_t dfPixWidth, dfPixHeight;  // dfPixWidth 0: proportional
  BYTE dfPitchAndFamily;
  uint16_t dfAvgWidth, dfMaxWidth;
  BYTE dfFirstChar, dfLastChar, dfDefaultChar, dfBreakChar;
  uint32_t dfPairKernTable;
  ExtTextMetrics etm;
  std::string_view faceName;
  std::string_view selection;  // the font's PCL selection string
  const BYTE* extentTable;     // dfLastChar - dfFirstChar + 1 widths; null for a fixed-pitch font

  bool FixedPitch() const { return dfPixWidth != 0; }
  // The extent table's width of character first + index (index within the range).
  int16_t Extent(int index) const;
};

// Reads a metrics resource; false when it is too short for a field it names, an offset points
// outside it, a name runs to its end, the character range is empty, the default or break character
// lies outside the range, or the em is not positive.
bool ReadFontMetrics(std::span<const BYTE> resource, FontMetrics& metrics);

}  // namespace pcl
