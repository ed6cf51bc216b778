#pragma once

// kodo5e's soft fonts as the printer receives them: the bitmap (format 20) and TrueType outline
// (format 16) font headers, bitmap and outline characters, the height of a font selection, and
// the character codes of a downloaded font.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pclcommon/format16_soft_font.h"
#include "pclcommon/truetype.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

// The integer square root rounded up: the smallest n with n * n >= x * x + y * y.
int64_t VectorLength(int64_t x, int64_t y);

// A height in points as sent: whole points and hundredths in quarters (0, 25, 50, 75).
struct SoftFontHeight {
  uint32_t whole = 0;
  uint32_t fraction = 0;
};
SoftFontHeight SoftFontHeightOf(double points);

struct Format20Header {
  BYTE descriptorSize[2];
  BYTE format;
  BYTE fontType;
  BYTE styleMsb;
  BYTE reserved;
  BYTE baseline[2];
  BYTE cellWidth[2];
  BYTE cellHeight[2];
  BYTE orientation;
  BYTE spacing;
  BYTE symbolSet[2];
  BYTE pitch[2];
  BYTE height[2];
  BYTE xHeight[2];
  BYTE widthType;
  BYTE styleLsb;
  BYTE strokeWeight;
  BYTE typeface[2];
  BYTE serifStyle;
  BYTE quality;
  BYTE placement;
  BYTE underlinePosition;
  BYTE underlineThickness;
  BYTE textHeight[2];
  BYTE textWidth[2];
  BYTE zero[12];
  char fontName[16];
  BYTE xResolution[2];
  BYTE yResolution[2];
};
static_assert(sizeof(Format20Header) == 68);

// The TrueType outline header, shared with the watermark's download.
using pcl::Format16Header;

struct BitmapCharacterDescriptor {
  BYTE format;
  BYTE continuation;
  BYTE descriptorSize;
  BYTE characterClass;
  BYTE orientation;
  BYTE reserved;
  BYTE leftOffset[2];
  BYTE topOffset[2];
  BYTE width[2];
  BYTE height[2];
  BYTE deltaX[2];
};
static_assert(sizeof(BitmapCharacterDescriptor) == 16);

// The values of a bitmap font header, in device pixels or quarter dots as the header wants them.
struct BitmapFontValues {
  int32_t baseline = 0, cellWidth = 0, cellHeight = 0;
  bool fixedPitch = false;
  int32_t pitch = 0, height = 0, xHeight = 0, textHeight = 0, textWidth = 0;
  int32_t resolution = 0;
};
Format20Header MakeBitmapFontHeader(const BitmapFontValues& values);

// The hhea table's widest cell: advance width max - min left side bearing - min right side bearing.
struct HheaExtent {
  int32_t cellWidth = 0;
};
std::optional<HheaExtent> ReadHheaExtent(const pcl::TrueTypeImage& image, uint32_t directory);

// What an outline font header takes from the font's metrics.
struct OutlineFontValues {
  bool italic = false, outlined = false, negative = false;
  uint16_t weightClass = 0;
  int32_t averageWidth = 0, xHeight = 0;
  uint16_t unitsPerEm = 0;
  std::string name;  // the first 15 characters go into the header
};
// The whole outline font download: ESC ")s<n>W", the header, the PANOSE and GT segments, the
// null segment, the reserved byte and the checksum. None when the font's tables cannot be read.
std::optional<std::vector<BYTE>> BuildOutlineFontDownload(const pcl::TrueTypeImage& image, uint32_t directory,
                                                          const OutlineFontValues& values);

// One bitmap character under `code`: ESC "*c<code>E", ESC "(s<n>W", the descriptor and the rows.
// Empty for a glyph with no width or height.
std::vector<BYTE> BitmapCharacter(uint16_t code, const GLYPHBITS& bits, int32_t deltaX);

// One outline character under `code` and, for a composite glyph, its components under 65535.
// Empty when the glyph cannot be found inside the font.
std::vector<BYTE> OutlineCharacters(const pcl::TrueTypeImage& image, uint32_t directory, uint32_t glyphId,
                                    uint16_t code);

// Whether a character code is sent as transparent data.
bool IsTransparentCode(uint32_t code);

}  // namespace kodo5e
