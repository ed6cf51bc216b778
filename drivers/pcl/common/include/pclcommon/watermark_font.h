#pragma once

// The watermark's TrueType download, shared by both PCL drivers: the code-to-glyph map of the
// font's Unicode cmap, the glyphs of the watermark text, and the bytes of the downloaded font (a
// format 16 soft font with its segments for kodo5e, the class 2.0 header blocks and character
// blocks for kodoxl). Every value comes from inside the font image; what lies outside refuses the
// download instead of being read.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pclcommon/format16_soft_font.h"
#include "pclcommon/truetype.h"

namespace pcl {

// Character codes the map covers: 0 to 65534.
inline constexpr std::size_t kWatermarkCodeCount = 65535;
// The soft font id of every downloaded watermark font.
inline constexpr uint16_t kWatermarkFontId = 16385;

// The state of one download; nothing of it outlives the call.
struct WatermarkFontJob {
  TrueTypeImage image;
  uint32_t directory = 0;
  uint16_t fontId = kWatermarkFontId;
  uint16_t numGlyphs = 0;
  bool singleByte = false;            // a symbol font: only codes 0 to 254 are mapped
  std::vector<uint32_t> glyphOfCode;  // kWatermarkCodeCount entries
  std::vector<bool> sentCodes;        // kWatermarkCodeCount entries

  // The glyph of a code; none past the map.
  std::optional<uint32_t> GlyphOf(uint32_t code) const;
  // Whether a code was handled in this download, and marks it so; false past the map.
  bool WasSent(uint32_t code) const { return code < sentCodes.size() && sentCodes[code]; }
  void MarkSent(uint32_t code) {
    if (code < sentCodes.size()) sentCodes[code] = true;
  }
};

// The job over a font image: numGlyphs from "maxp" and the start values of the map (each code
// below numGlyphs its own glyph, the others 0). None when the font has no readable "maxp".
std::optional<WatermarkFontJob> StartWatermarkFontJob(const TrueTypeImage& image, uint32_t directory, uint16_t fontId);

// Maps the codes through the first platform 3 format 4 cmap subtable: all codes for a Unicode
// encoding, codes 0 to 254 (and the job marked single-byte) for a symbol encoding. A code in no
// segment maps to 32; one whose glyph id array entry lies outside the font maps to 0. False (and
// the start values kept) when the font has no such subtable.
bool MapWatermarkCodes(WatermarkFontJob& job);

// A glyph's outline bytes; an empty span when it has none (also when its data lie outside the
// font). `composite` tells whether its contour count is negative.
struct WatermarkGlyph {
  const BYTE* data = nullptr;
  uint32_t length = 0;
  bool composite = false;
};
WatermarkGlyph FetchWatermarkGlyph(const WatermarkFontJob& job, uint32_t glyph);
// The component glyphs of a composite glyph (one level).
std::vector<uint16_t> WatermarkGlyphComponents(const WatermarkGlyph& glyph);

// What the format 16 header takes from the font's outline and text metrics.
struct WatermarkFaceMetrics {
  std::u16string_view faceName;
  int32_t averageCharWidth = 0;
  uint32_t emSquare = 0;
  uint32_t selectionFlags = 0;
  std::array<BYTE, 10> panose{};
};

// kodo5e's soft font after ESC ")s" n "W": the 72-byte header, the "PA" and "GT" segments, the
// null segment, the reserved byte and the checksum. None when the font's tables cannot be read.
std::optional<std::vector<BYTE>> BuildWatermarkSoftFont(const WatermarkFontJob& job,
                                                        const WatermarkFaceMetrics& metrics);
// The bytes announced besides the GT data: the announced size is GT + 102.
inline constexpr uint32_t kWatermarkSoftFontFixedBytes = kFormat16FixedBytes;

// kodo5e's character block after ESC "(s" (d + 10) "W": format 15 class 15 descriptor, the
// glyph's bytes and the checksum.
std::vector<BYTE> WatermarkCharacterBlock5e(uint16_t glyphIndex, const WatermarkGlyph& glyph);
// kodoxl's ReadChar block: format 1 class 0, the size, the glyph index and the glyph's bytes.
std::vector<BYTE> WatermarkCharacterBlockXl(uint16_t glyphIndex, const WatermarkGlyph& glyph);

// kodoxl's ReadFontHeader blocks in order: the 8-byte descriptor, the "GT" segment head, the
// directory, the kept tables (in 32768-byte blocks from 64 KB on) and the null segment. None when
// the font's tables cannot be read.
std::optional<std::vector<std::vector<BYTE>>> BuildXlWatermarkFontHeader(const WatermarkFontJob& job);

// kodoxl's font name: "OT:", the font id in hexadecimal and ":", then the face name's UTF-16
// units low byte first, cut at the first zero 16-bit unit.
std::vector<BYTE> XlWatermarkFontName(std::u16string_view faceName, uint16_t fontId);

}  // namespace pcl
