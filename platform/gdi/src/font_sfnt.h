#pragma once

// The tables of a font file (TrueType or OpenType, alone or in a collection) that the engine reads
// itself: directory, head, hhea, maxp, OS/2, post, name and cmap. Every read is checked against
// the file's bytes; a malformed file throws FontError naming what is wrong, never reads outside.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::gdi::sfnt {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::span<const BYTE>;

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(BYTE(t[0])) << 24 | uint32_t(BYTE(t[1])) << 16 | uint32_t(BYTE(t[2])) << 8 | uint32_t(BYTE(t[3]));
}

// Big-endian numbers at offsets of a span; FontError past its end.
class Reader {
 public:
  Reader(Bytes bytes, const char* what) : bytes_(bytes), what_(what) {}
  uint8_t U8(std::size_t at) const;
  uint16_t U16(std::size_t at) const;
  int16_t S16(std::size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(std::size_t at) const;
  Bytes Sub(std::size_t at, std::size_t length) const;
  std::size_t size() const { return bytes_.size(); }

 private:
  void Need(std::size_t at, std::size_t n) const;
  Bytes bytes_;
  const char* what_;
};

struct TableRecord {
  uint32_t tag = 0;
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Faces in a file: 1, or the count of a collection ("ttcf").
uint32_t FaceCount(Bytes file);

struct Directory {
  uint32_t offset = 0;  // of the face's offset table in the file
  uint32_t version = 0;
  std::vector<TableRecord> tables;
  std::optional<Bytes> Find(Bytes file, uint32_t tag) const;
  Bytes Require(Bytes file, uint32_t tag) const;
};
// The directory of face `index`; every table lies inside the file.
Directory ReadDirectory(Bytes file, uint32_t index);

struct Head {
  uint16_t unitsPerEm = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t macStyle = 0;
  uint16_t lowestRecPPEM = 0;
};
struct Hhea {
  int16_t ascender = 0, descender = 0, lineGap = 0;
  uint16_t advanceWidthMax = 0;
  int16_t minLeftSideBearing = 0, minRightSideBearing = 0;
  int16_t caretSlopeRise = 1, caretSlopeRun = 0;
  uint16_t numberOfHMetrics = 0;
};
struct Os2 {
  uint16_t version = 0;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 400, usWidthClass = 5, fsType = 0;
  int16_t subscript[4] = {};    // x size, y size, x offset, y offset
  int16_t superscript[4] = {};  // x size, y size, x offset, y offset
  int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0;
  std::array<BYTE, 10> panose{};
  std::array<BYTE, 4> vendor{};
  uint16_t fsSelection = 0;
  uint16_t firstChar = 0, lastChar = 0;
  int16_t typoAscender = 0, typoDescender = 0, typoLineGap = 0;
  uint16_t winAscent = 0, winDescent = 0;
  uint32_t codePageRange1 = 0;
  int16_t xHeight = 0, capHeight = 0;
  uint16_t defaultChar = 0, breakChar = 32;
};
struct Post {
  int32_t italicAngle = 0;  // 16.16
  int16_t underlinePosition = 0, underlineThickness = 0;
  uint32_t isFixedPitch = 0;
};

// Unicode (BMP) to glyph index from the best cmap subtable: (3,1) or (0,x) format 4 or 12, else
// (3,0) symbol, whose codes F0xx also answer for xx.
struct CharMap {
  bool symbol = false;
  std::vector<uint16_t> glyphs;  // 65536 entries, 0 = none
  uint16_t Glyph(char16_t c) const { return glyphs.empty() ? 0 : glyphs[c]; }
};

// Everything the engine needs of one face, read and checked at once.
struct FaceTables {
  Directory directory;
  Head head;
  Hhea hhea;
  uint16_t numGlyphs = 0;
  std::optional<Os2> os2;
  Post post;
  CharMap cmap;
  std::u16string family, style, unique, full;  // name ids 1, 2, 3, 4 (Windows Unicode names)
  bool cff = false;                            // outlines in a CFF table
};
FaceTables ReadFace(Bytes file, uint32_t index);

}  // namespace platform::gdi::sfnt
