#pragma once

// The PCL soft font of header format 16 (TrueType outlines) as both of kodo5e's downloads send it,
// the text's soft fonts and the watermark's: the 72-byte header, the segments after it and the
// checksum.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pclcommon/truetype.h"

namespace pcl {

// The header's fields; 16-bit values big-endian.
struct Format16Header {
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
  BYTE typefaceLsb;
  BYTE typefaceMsb;
  BYTE zero1[5];
  BYTE textHeight[2];
  BYTE textWidth[2];
  BYTE firstCode[2];
  BYTE lastCode[2];
  BYTE zero2[8];
  char fontName[16];
  BYTE scaleFactor[2];
  BYTE zero3[4];
  BYTE scalingTechnology;
  BYTE variety;
};
static_assert(sizeof(Format16Header) == 72);

// A 16-bit header field, big-endian.
inline void PutBigEndian16(BYTE (&field)[2], uint32_t value) {
  field[0] = BYTE(value >> 8);
  field[1] = BYTE(value);
}

// The bytes a download announces besides its GT data (ESC ")s" n "W" with n = GT size + 102).
inline constexpr uint32_t kFormat16FixedBytes = 102;

// The soft font after ESC ")s" n "W": the header, the "PA" segment with the PANOSE bytes, the "GT"
// segment (the kept tables' directory, then each kept table's bytes padded with zeros to its padded
// length), the null segment, a reserved byte and the checksum that makes the bytes from header byte
// 64 to it sum to 0 modulo 256. None when a kept table or its padding runs past the image.
std::optional<std::vector<BYTE>> BuildFormat16SoftFont(const Format16Header& header, std::span<const BYTE, 10> panose,
                                                       const TrueTypeImage& image, const KeptTables& kept);

}  // namespace pcl
