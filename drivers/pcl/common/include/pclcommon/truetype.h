#pragma once

// The TrueType readers both PCL drivers share for their soft fonts: collections and their members,
// glyph outlines, the cmap kind, the tables kept in a downloaded font, and the values read from a
// font's selection string and transform.
//
// A font's bytes come two ways: the whole file (FONTOBJ_pvTrueTypeFontFile; a collection starts
// with its "ttcf" header), or a face's table directory up to the end of the file (GetFontData with
// table 0), whose table offsets still count from the start of the file. A TrueTypeImage says where
// its bytes sit in the file; every read checks that it lies inside them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace pcl {

struct TrueTypeImage {
  const BYTE* data = nullptr;
  std::size_t size = 0;
  uint32_t base = 0;  // file offset of data[0]

  // The bytes at file offset `offset`, or null when [offset, offset + length) is not all here.
  const BYTE* At(uint64_t offset, uint64_t length) const;
  // Where the image's bytes end, as a file offset.
  uint64_t End() const { return uint64_t(base) + size; }
};

// The whole font file.
TrueTypeImage WholeFontImage(const BYTE* data, std::size_t size);
// A face's table directory to the end of the file. Its file offset is not given with it: as the
// bytes reach the end of the file, it is the furthest table end less their size, rounded up to the
// 4-byte boundary a directory sits on. When that would put a table before the directory's end, a
// table runs past the font's end: the image is empty, so that every read refuses the font.
TrueTypeImage FaceDirectoryImage(const BYTE* data, std::size_t size);

// Whether the image starts with the collection tag "ttcf" (or "TTCF").
bool IsFontCollection(const TrueTypeImage& image);

// The file offset of the table directory to use for a face: for a collection the member whose
// full name (name id 4, platform 3, UTF-16 big-endian) contains the face name, else its first
// member; none when no member has a naming table. A single face is its own directory. With
// stripVerticalMark a leading "@" of the face name is left out of the comparison.
std::optional<uint32_t> FindCollectionMember(const TrueTypeImage& image, std::u16string_view faceName,
                                             bool stripVerticalMark);

// A table of a face's directory: its file offset and length, inside the image.
struct TrueTypeTable {
  uint32_t offset = 0;
  uint32_t length = 0;
};
std::optional<TrueTypeTable> FindTrueTypeTable(const TrueTypeImage& image, uint32_t directory, uint32_t tag);

inline constexpr uint32_t TrueTypeTag(const char (&text)[5]) {
  return uint32_t(BYTE(text[0])) << 24 | uint32_t(BYTE(text[1])) << 16 | uint32_t(BYTE(text[2])) << 8 |
         uint32_t(BYTE(text[3]));
}

// The outline of glyph `glyphId` through loca and glyf (short or long offsets by head; glyf, loca,
// maxp and head all present); none when the glyph is not in the font or its data lie outside the
// glyf table or the image. An empty glyph has length 0.
std::optional<TrueTypeTable> LocateGlyphData(const TrueTypeImage& image, uint32_t directory, uint32_t glyphId);

// The glyph indexes of a composite glyph's components, in order, walked by their flags; empty for
// a simple glyph. Stops at a record cut short by the end of the data.
std::vector<uint16_t> CompositeGlyphComponents(const BYTE* glyph, std::size_t length);

// 4 when the cmap has a format-4 subtable for platform 3, else -1.
int16_t ReadCmapKind(const TrueTypeImage& image, uint32_t directory);

// The tables a downloaded TrueType font keeps, laid out anew behind a table directory of their own
// (with a leading empty "gdir" entry).
struct KeptTable {
  uint32_t tag = 0;
  uint32_t checksum = 0;
  uint32_t fileOffset = 0;
  uint32_t length = 0;
  uint32_t newOffset = 0;
  uint32_t paddedLength = 0;  // bytes sent from fileOffset on
};
struct KeptTables {
  BYTE version[4] = {};
  uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
  std::vector<KeptTable> tables;  // in directory order
  // 28 + 16 x n for the directory, plus every padded length.
  uint32_t DirectorySize() const { return uint32_t(28 + 16 * tables.size()); }
  uint64_t Size() const;
};
// How a table's padded length is bounded: kodo5e caps every table but the file's last at its
// length rounded up to 4; kodoxl only for a member of a collection.
enum class PaddingRule { capAlways, capInCollection };
// Whether a table is kept: its tag, taken as text, is one of "cvt", "fpgm", "head", "hhea",
// "hmtx", "maxp", "prep" (the first also as "cvt ") in lower or upper case.
bool IsKeptTableTag(uint32_t tag);
// The kept tables of the directory at `directory`; none when the directory or a kept table's data
// do not lie inside the image.
std::optional<KeptTables> BuildKeptTables(const TrueTypeImage& image, uint32_t directory, PaddingRule rule);
// The directory of the kept tables as it is sent (big-endian).
std::vector<BYTE> KeptTableDirectory(const KeptTables& kept);

// Whether a glyph handle equals the Unicode character at the same position of a run.
bool GlyphHandlesAreCodes(const uint32_t* handles, const WCHAR* text, std::size_t count);

// The symbol set of a selection string's first escape sequence: number x 32 + letter - 64 (ESC
// "(19U" gives 629); 0 when the string has none.
int32_t SymbolSetValue(std::string_view selection);

// The angle in degrees (1 to 360, 0 for none) of a font transform from its eM11 and eM12.
int32_t FontRotationAngle(float eM11, float eM12);

}  // namespace pcl
