// Soft font headers, characters and glyph images.
#include "kodoxl/xl_font_download.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kodoxl/xl_drawing_operators.h"

namespace kodoxl {
namespace {

constexpr BYTE kFontName = 0xA8, kEndFontHeader = 0x51, kBeginChar = 0x52, kEndChar = 0x54;
constexpr uint32_t kMaxHeaderBlock = 32768;
// A segment starts with a two-byte id and a four-byte size. Id 0xFFFF with size 0 closes the
// segment list, so this must be the last block before the end of the header.
constexpr BYTE kNullSegment[6] = {0xFF, 0xFF, 0, 0, 0, 0};

// Writes the low 16 bits, high byte first. Larger values are cut, and negative ones come out in
// two's complement: -3 becomes FF FD.
void PutBig16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(BYTE(value >> 8));
  out.push_back(BYTE(value));
}

// The operator takes a 16-bit length, so longer data has to be split by the caller, as
// WriteXlOutlineFontHeader does with kMaxHeaderBlock.
void HeaderBlock(XlStream* stream, const BYTE* bytes, uint32_t length) {
  XlReadFontHeader(stream, uint16_t(length));
  XlWriteEmbeddedData(stream, bytes, length);
}

void HeaderBlock(XlStream* stream, const std::vector<BYTE>& bytes) {
  HeaderBlock(stream, bytes.data(), uint32_t(bytes.size()));
}

// The name is built from the slot and the outline flag. XlBeginChar builds it again the same way,
// and the two must match or the characters would go to another font.
void BeginFontHeader(XlStream* stream, XlSoftFontSlot& slot, bool outline) {
  const std::size_t length = BuildXlDownloadName(slot, outline);
  XlBeginFontHeader(stream, reinterpret_cast<const BYTE*>(slot.downloadName), uint16_t(length));
}

// The descriptor block: format 0, orientation 0, the mapping, the scaling technology, variety 0
// and the glyph count.
std::vector<BYTE> Descriptor(BYTE mapping, BYTE scaling, uint32_t glyphCount) {
  std::vector<BYTE> block = {0, 0, 0, mapping, scaling, 0};
  PutBig16(block, glyphCount);
  return block;
}

// The character data of one glyph: 0x01, 0x00, its size + 4, the glyph id, the outline.
void OutlineChar(XlStream* stream, uint16_t code, uint32_t glyphId, const BYTE* glyph, uint32_t length) {
  std::vector<BYTE> data = {0x01, 0x00};
  // The size field counts itself, the glyph id and the outline, hence + 4. An outline of 100 bytes
  // gives a size of 104 and, with the two leading bytes, 106 bytes of data.
  PutBig16(data, length + 4);
  PutBig16(data, glyphId);
  data.insert(data.end(), glyph, glyph + length);
  XlReadChar(stream, code, uint32_t(data.size()));
  XlWriteEmbeddedData(stream, data.data(), uint32_t(data.size()));
}

}  // namespace

bool WriteXlOutlineFontHeader(XlStream* stream, XlSoftFontSlot& slot, const pcl::TrueTypeImage& image,
                              uint32_t directory) {
  // The tables are gathered before the first write, so a font that cannot be used returns false
  // with nothing in the stream.
  const auto kept = pcl::BuildKeptTables(image, directory, pcl::PaddingRule::capInCollection);
  if (!kept || kept->Size() > UINT32_MAX) return false;
  BeginFontHeader(stream, slot, true);
  HeaderBlock(stream, Descriptor(0x01, 1, slot.glyphCount));
  const auto size = uint32_t(kept->Size());
  // The segment size is written high byte first: 70000 is 0x00011170 and goes out as 00 01 11 70.
  // The segment's data follows in separate blocks, first the table directory and then the tables.
  HeaderBlock(stream, std::vector<BYTE>{'G', 'T', BYTE(size >> 24), BYTE(size >> 16), BYTE(size >> 8), BYTE(size)});
  HeaderBlock(stream, pcl::KeptTableDirectory(*kept));
  for (const pcl::KeptTable& table : kept->tables) {
    const BYTE* data = image.At(table.fileOffset, table.paddedLength);
    // A table of 70000 bytes goes out as blocks of 32768, 32768 and 4464; an empty table writes
    // none.
    for (uint32_t at = 0; at < table.paddedLength; at += kMaxHeaderBlock)
      HeaderBlock(stream, data + at, std::min(kMaxHeaderBlock, table.paddedLength - at));
  }
  HeaderBlock(stream, kNullSegment, sizeof kNullSegment);
  XlWriteOperator(stream, kEndFontHeader);
  return true;
}

void WriteXlBitmapFontHeader(XlStream* stream, XlSoftFontSlot& slot, int32_t resolution) {
  BeginFontHeader(stream, slot, false);
  HeaderBlock(stream, Descriptor(0x02, 254, slot.glyphCount));
  // The size of 4 covers the two 16-bit resolutions, x and y, which are equal here. A resolution
  // of 600 is written as 02 58 twice.
  std::vector<BYTE> resolutionSegment = {'B', 'R', 0, 0, 0, 4};
  PutBig16(resolutionSegment, uint32_t(resolution));
  PutBig16(resolutionSegment, uint32_t(resolution));
  HeaderBlock(stream, resolutionSegment);
  HeaderBlock(stream, kNullSegment, sizeof kNullSegment);
  XlWriteOperator(stream, kEndFontHeader);
}

void XlBeginChar(XlStream* stream, XlSoftFontSlot& slot) {
  // The outline flag is derived from the slot's flags, so kXlBitmapFontFlag must agree with the
  // kind of header that was written for this slot.
  const std::size_t length = BuildXlDownloadName(slot, (slot.flags & kXlBitmapFontFlag) == 0);
  XlWriteUByteArray(stream, reinterpret_cast<const BYTE*>(slot.downloadName), uint16_t(length));
  XlWriteAttribute(stream, kFontName);
  XlWriteOperator(stream, kBeginChar);
}

void XlEndChar(XlStream* stream) { XlWriteOperator(stream, kEndChar); }

bool WriteXlOutlineChar(XlStream* stream, const pcl::TrueTypeImage& image, uint32_t directory, uint16_t code,
                        uint32_t glyphId) {
  const auto glyph = pcl::LocateGlyphData(image, directory, glyphId);
  // The data size is a 16-bit field holding the outline's length + 4.
  if (!glyph || glyph->length > 0xFFFF - 4) return false;
  const BYTE* bytes = image.At(glyph->offset, glyph->length);
  OutlineChar(stream, code, glyphId, bytes, glyph->length);
  // A composite outline refers to its parts by glyph index, so each part is sent as a character
  // whose code is its own glyph id.
  for (uint16_t component : pcl::CompositeGlyphComponents(bytes, glyph->length)) {
    const auto part = pcl::LocateGlyphData(image, directory, component);
    // The main glyph is already in the stream, so an unusable part ends the loop and the call
    // still succeeds.
    if (!part || part->length > 0xFFFF - 4) break;
    OutlineChar(stream, component, component, image.At(part->offset, part->length), part->length);
  }
  return true;
}

bool WriteXlBitmapChar(XlStream* stream, uint16_t code, const GLYPHBITS* glyph) {
  if (glyph == nullptr || glyph->sizlBitmap.cx <= 0 || glyph->sizlBitmap.cy <= 0 || glyph->sizlBitmap.cx > 0xFFFF ||
      glyph->sizlBitmap.cy > 0xFFFF)
    return false;
  // Glyph rows are padded to whole bytes: 10 dots take 2 bytes.
  const auto rowBytes = uint32_t((glyph->sizlBitmap.cx + 7) / 8);
  const auto rows = uint32_t(glyph->sizlBitmap.cy);
  std::vector<BYTE> data = {0x00, 0x00};
  PutBig16(data, uint32_t(glyph->ptlOrigin.x));
  // GDI counts y downwards, so a top edge above the baseline is negative there. The negation gives
  // the height above the baseline: -12 becomes 12.
  PutBig16(data, uint32_t(-glyph->ptlOrigin.y));
  PutBig16(data, uint32_t(glyph->sizlBitmap.cx));
  PutBig16(data, rows);
  data.insert(data.end(), glyph->aj, glyph->aj + std::size_t(rowBytes) * rows);
  XlReadChar(stream, code, uint32_t(data.size()));
  XlWriteEmbeddedData(stream, data.data(), uint32_t(data.size()));
  return true;
}

bool WriteXlGlyphImage(XlStream* stream, const GLYPHBITS* glyph, LONG x, LONG y) {
  if (glyph == nullptr || glyph->sizlBitmap.cx < 1 || glyph->sizlBitmap.cy < 1 || glyph->sizlBitmap.cx > 0xFFFF ||
      glyph->sizlBitmap.cy > 0xFFFF)
    return false;
  const auto width = uint16_t(glyph->sizlBitmap.cx), height = uint16_t(glyph->sizlBitmap.cy);
  // Image rows are padded to 4 bytes, matching the pad of 4 given to XlReadImage. A glyph 10 dots
  // wide has 2 bytes per row in memory and 4 in the stream, and the vector's initial zeros fill
  // the gap.
  const uint32_t rowBytes = (width + 7u) / 8, padded = (rowBytes + 3) & ~3u;
  std::vector<BYTE> rows(std::size_t(padded) * height);
  for (uint32_t r = 0; r < height; ++r) std::memcpy(&rows[r * padded], glyph->aj + r * rowBytes, rowBytes);
  // The image is placed at the cursor, so this has to precede XlBeginImage. Destination and source
  // sizes are equal there, which gives one dot per glyph pixel.
  XlSetCursor(stream, int16_t(x + glyph->ptlOrigin.x), int16_t(y + glyph->ptlOrigin.y));
  XlBeginImage(stream, 0, 0, width, height, width, height);
  XlReadImage(stream, height, 0, 4, uint32_t(rows.size()));
  XlWriteEmbeddedData(stream, rows.data(), uint32_t(rows.size()));
  XlEndImage(stream);
  return true;
}

}  // namespace kodoxl
