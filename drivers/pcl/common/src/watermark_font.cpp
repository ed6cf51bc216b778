// The watermark's TrueType download: every font value is read through TrueTypeImage::At.
#include "pclcommon/watermark_font.h"

#include "pclcommon/format16_soft_font.h"

#include <algorithm>
#include <cstdio>

namespace pcl {
namespace {

std::optional<uint16_t> U16(const TrueTypeImage& image, uint64_t offset) {
  const BYTE* p = image.At(offset, 2);
  if (p == nullptr) return std::nullopt;
  return uint16_t(p[0] << 8 | p[1]);
}

std::optional<uint32_t> U32(const TrueTypeImage& image, uint64_t offset) {
  const BYTE* p = image.At(offset, 4);
  if (p == nullptr) return std::nullopt;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes the high byte first and drops bits above 16; Put32 relies on that for its low half.
void Put16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(BYTE(value >> 8));
  out.push_back(BYTE(value));
}

void Put32(std::vector<BYTE>& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value);
}

// The offset of the first platform 3 format 4 subtable and its encoding id.
struct UnicodeSubtable {
  uint64_t offset = 0;
  uint16_t encoding = 0;
};
// The encoding is returned with the offset because MapWatermarkCodes chooses between symbol and
// Unicode mapping by it. A truncated record list ends the search with none.
std::optional<UnicodeSubtable> FindUnicodeSubtable(const TrueTypeImage& image, uint32_t directory) {
  const auto cmap = FindTrueTypeTable(image, directory, TrueTypeTag("cmap"));
  if (!cmap) return std::nullopt;
  const auto count = U16(image, uint64_t(cmap->offset) + 2);
  if (!count) return std::nullopt;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t record = uint64_t(cmap->offset) + 4 + 8 * uint64_t(i);
    const auto platform = U16(image, record);
    const auto encoding = U16(image, record + 2);
    const auto offset = U32(image, record + 4);
    if (!platform || !encoding || !offset) return std::nullopt;
    if (*platform != 3) continue;
    const uint64_t at = uint64_t(cmap->offset) + *offset;
    // An offset outside the font reads as no value, which differs from 4, so the search moves on
    // to the next record.
    if (U16(image, at) == std::optional<uint16_t>(4)) return UnicodeSubtable{at, *encoding};
  }
  return std::nullopt;
}

// One segment of a format 4 subtable, with where its id-range offset entry sits.
struct Segment {
  uint16_t start = 0, end = 0, delta = 0, rangeOffset = 0;
  uint64_t rangeOffsetAt = 0;
};

// The four arrays follow one another, with two spare bytes after the end codes. For three
// segments, ends start at 14, starts at 22, deltas at 28 and range offsets at 34.
std::optional<std::vector<Segment>> ReadSegments(const TrueTypeImage& image, uint64_t subtable) {
  const auto doubled = U16(image, subtable + 6);
  if (!doubled) return std::nullopt;
  const uint32_t count = *doubled / 2;
  const uint64_t ends = subtable + 14;
  const uint64_t starts = ends + 2 * uint64_t(count) + 2;
  const uint64_t deltas = starts + 2 * uint64_t(count);
  const uint64_t ranges = deltas + 2 * uint64_t(count);
  // One check spans from the first end code to the last range offset, so the reads in the loop
  // cannot fail.
  if (image.At(ends, ranges + 2 * uint64_t(count) - ends) == nullptr) return std::nullopt;
  std::vector<Segment> segments(count);
  for (uint32_t i = 0; i < count; ++i) {
    Segment& s = segments[i];
    s.end = *U16(image, ends + 2 * i);
    s.start = *U16(image, starts + 2 * i);
    s.delta = *U16(image, deltas + 2 * i);
    s.rangeOffsetAt = ranges + 2 * i;
    s.rangeOffset = *U16(image, s.rangeOffsetAt);
  }
  return segments;
}

// The value through a segment's id-range offset for the index `index` into its range; 0 when it
// lies outside the font.
uint32_t ThroughRangeOffset(const TrueTypeImage& image, const Segment& s, uint32_t index) {
  // A range offset counts from the position of its own entry, which is why each segment remembers
  // rangeOffsetAt.
  return U16(image, s.rangeOffsetAt + s.rangeOffset + 2 * uint64_t(index)).value_or(0);
}

void MapUnicode(const TrueTypeImage& image, const std::vector<Segment>& segments, std::vector<uint32_t>& map) {
  // Codes that no segment covers keep glyph 32.
  std::fill(map.begin(), map.end(), 32u);
  // Later segments first, so that the first segment holding a code decides its glyph.
  for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
    if (s->start > s->end) continue;
    // The counter is wider than 16 bits so that a segment ending at 0xFFFF does not wrap it round
    // and loop forever.
    for (uint32_t c = s->start; c <= s->end && c < map.size(); ++c) {
      const uint32_t value = s->rangeOffset == 0 ? c : ThroughRangeOffset(image, *s, c - s->start);
      // The delta is added modulo 65536, which lets it act as a negative number: code 65 with
      // delta 65507 gives 65572, and so glyph 36.
      map[c] = (value + s->delta) & 0xFFFF;
    }
  }
}

// Symbol fonts keep their characters at 0xF000 and up: the low bytes of a segment's bounds are
// compared with the single-byte codes.
void MapSymbol(const TrueTypeImage& image, const std::vector<Segment>& segments, std::vector<uint32_t>& map) {
  for (uint32_t c = 0; c < 255; ++c) {
    map[c] = 32;
    for (const Segment& s : segments) {
      const uint32_t low = s.start & 0xFF, high = s.end & 0xFF;
      if (c < low || c > high) continue;
      if (s.rangeOffset == 0) {
        // The true code is 0xF000 + c, and adding 0xF000 equals subtracting 4096 modulo 65536.
        // Code 32 with delta 4067 gives 32 + 4067 - 4096 = 3.
        map[c] = (c + s.delta - 4096) & 0xFFFF;
      } else {
        const uint32_t value = ThroughRangeOffset(image, s, c - low);
        map[c] = (c == s.start ? value : value + s.delta) & 0xFFFF;
      }
      // The first segment that covers the code decides, as in MapUnicode.
      break;
    }
  }
}

// The style word of the header: width class, weight and the italic selection bit.
uint16_t StyleWord(const WatermarkFontJob& job, const WatermarkFaceMetrics& metrics) {
  // Stays 0 when the font has no OS/2 table or its width class is none of those listed, 5 among
  // them.
  uint32_t s = 0;
  if (const auto os2 = FindTrueTypeTable(job.image, job.directory, TrueTypeTag("OS/2"))) {
    switch (U16(job.image, uint64_t(os2->offset) + 6).value_or(0)) {
      case 1:
        s = 3;
        break;
      case 2:
        s = 2;
        break;
      case 3:
      case 4:
        s = 1;
        break;
      case 6:
      case 7:
        s = 6;
        break;
      case 8:
      case 9:
        s = 7;
        break;
      default:
        s = 0;
    }
  }
  // Flag 8 wins over flag 4. Width class 3 with flags 4 and 1 gives 4 * 1 + 32 * 16 + 1 = 517.
  const uint32_t w = (metrics.selectionFlags & 8) != 0 ? 1 : (metrics.selectionFlags & 4) != 0 ? 16 : 31;
  return uint16_t(4 * s + 32 * w + (metrics.selectionFlags & 1));
}

// The kept tables: kodo5e lays them out in file order, kodoxl in directory order.
std::optional<KeptTables> KeptTablesOf(const WatermarkFontJob& job, bool fileOrder) {
  auto kept = BuildKeptTables(job.image, job.directory, PaddingRule::capAlways);
  if (!kept) return std::nullopt;
  if (fileOrder) {
    // Sorting invalidates the offsets that BuildKeptTables gave out in directory order, so they
    // are assigned again below. Tables with the same file offset keep their directory order.
    std::stable_sort(kept->tables.begin(), kept->tables.end(),
                     [](const KeptTable& a, const KeptTable& b) { return a.fileOffset < b.fileOffset; });
    uint32_t at = kept->DirectorySize();
    for (KeptTable& table : kept->tables) {
      table.newOffset = at;
      at += table.paddedLength;
    }
  }
  return kept;
}

// A kept table's bytes padded with zeros to its padded length; none when the table with its
// padding runs past the image.
std::optional<std::vector<BYTE>> PaddedTable(const TrueTypeImage& image, const KeptTable& table) {
  const BYTE* from = image.At(table.fileOffset, table.paddedLength);
  if (from == nullptr) return std::nullopt;
  std::vector<BYTE> bytes(table.paddedLength, 0);
  std::copy(from, from + std::min(table.length, table.paddedLength), bytes.begin());
  return bytes;
}

// The length field counts itself and the glyph index, hence the 4. A glyph without an outline
// still gets its block, with length 4 and no data.
void AppendGlyphBlock(std::vector<BYTE>& out, uint16_t glyphIndex, const WatermarkGlyph& glyph) {
  Put16(out, glyph.length + 4);
  Put16(out, glyphIndex);
  if (glyph.length != 0) out.insert(out.end(), glyph.data, glyph.data + glyph.length);
}

}  // namespace

std::optional<uint32_t> WatermarkFontJob::GlyphOf(uint32_t code) const {
  if (code >= glyphOfCode.size()) return std::nullopt;
  return glyphOfCode[code];
}

// Prepares a job whose codes map to the glyph of the same number, or to 0 from numGlyphs on. This
// mapping stays in force if MapWatermarkCodes fails. The job refers to the font's bytes without
// copying them, so they must outlive it.
std::optional<WatermarkFontJob> StartWatermarkFontJob(const TrueTypeImage& image, uint32_t directory, uint16_t fontId) {
  const auto maxp = FindTrueTypeTable(image, directory, TrueTypeTag("maxp"));
  if (!maxp) return std::nullopt;
  const auto numGlyphs = U16(image, uint64_t(maxp->offset) + 4);
  if (!numGlyphs) return std::nullopt;
  WatermarkFontJob job;
  job.image = image;
  job.directory = directory;
  job.fontId = fontId;
  job.numGlyphs = *numGlyphs;
  job.glyphOfCode.assign(kWatermarkCodeCount, 0);
  job.sentCodes.assign(kWatermarkCodeCount, false);
  for (uint32_t c = 0; c < job.numGlyphs && c < kWatermarkCodeCount; ++c) job.glyphOfCode[c] = c;
  return job;
}

// Replaces the starting map only once the subtable and its segments have been read; on false the
// job is unchanged. Encoding 0 marks a symbol font and switches the job to single-byte codes.
bool MapWatermarkCodes(WatermarkFontJob& job) {
  const auto subtable = FindUnicodeSubtable(job.image, job.directory);
  if (!subtable) return false;
  const auto segments = ReadSegments(job.image, subtable->offset);
  if (!segments) return false;
  if (subtable->encoding == 0) {
    job.singleByte = true;
    MapSymbol(job.image, *segments, job.glyphOfCode);
  } else {
    MapUnicode(job.image, *segments, job.glyphOfCode);
  }
  return true;
}

// The result points into the font image. A glyph that is missing, empty or unreadable comes back
// as an empty one, which the block builders can still send.
WatermarkGlyph FetchWatermarkGlyph(const WatermarkFontJob& job, uint32_t glyph) {
  const auto located = LocateGlyphData(job.image, job.directory, glyph);
  if (!located || located->length == 0) return {};
  const BYTE* data = job.image.At(located->offset, located->length);
  if (data == nullptr) return {};
  // The top bit of the first byte is the sign of the contour count, negative for a composite
  // glyph.
  const bool composite = located->length >= 2 && (data[0] & 0x80) != 0;
  return WatermarkGlyph{data, located->length, composite};
}

std::vector<uint16_t> WatermarkGlyphComponents(const WatermarkGlyph& glyph) {
  if (!glyph.composite) return {};
  return CompositeGlyphComponents(glyph.data, glyph.length);
}

// Collects the header values from the font and the face metrics, then hands them to
// BuildFormat16SoftFont with the tables in file order. Nothing is built when the hhea values or
// the kept tables cannot be read.
std::optional<std::vector<BYTE>> BuildWatermarkSoftFont(const WatermarkFontJob& job,
                                                        const WatermarkFaceMetrics& metrics) {
  const auto hhea = FindTrueTypeTable(job.image, job.directory, TrueTypeTag("hhea"));
  if (!hhea) return std::nullopt;
  const auto advanceMax = U16(job.image, uint64_t(hhea->offset) + 10);
  const auto minLeft = U16(job.image, uint64_t(hhea->offset) + 12);
  const auto minRight = U16(job.image, uint64_t(hhea->offset) + 14);
  const auto kept = KeptTablesOf(job, true);
  if (!advanceMax || !minLeft || !minRight || !kept) return std::nullopt;
  const uint16_t style = StyleWord(job, metrics);
  const uint32_t pitch = uint32_t(metrics.averageCharWidth) & 0xFFFF;
  Format16Header h{};
  PutBigEndian16(h.descriptorSize, 72);
  h.format = 16;
  h.fontType = 3;
  h.styleMsb = BYTE(style >> 8);
  // Bearings are signed and widen the cell when negative: an advance of 2000 with bearings of -100
  // and -50 gives 2150.
  PutBigEndian16(h.cellWidth, uint32_t(*advanceMax - int16_t(*minLeft) - int16_t(*minRight)));
  PutBigEndian16(h.cellHeight, 2723);
  h.spacing = 1;
  PutBigEndian16(h.symbolSet, 629);
  PutBigEndian16(h.pitch, pitch);
  PutBigEndian16(h.xHeight, 0x0200);
  h.widthType = 0xE1;
  h.styleLsb = BYTE(style);
  h.typefaceLsb = 100;
  PutBigEndian16(h.textHeight, 0x0800);
  PutBigEndian16(h.textWidth, pitch);
  PutBigEndian16(h.lastCode, 0xFFFF);
  // The name's low bytes, ending at its first NUL.
  for (std::size_t i = 0; i < sizeof h.fontName && i < metrics.faceName.size() && BYTE(metrics.faceName[i]) != 0; ++i)
    h.fontName[i] = char(BYTE(metrics.faceName[i]));
  PutBigEndian16(h.scaleFactor, metrics.emSquare);
  h.scalingTechnology = 1;
  return BuildFormat16SoftFont(h, metrics.panose, job.image, *kept);
}

// Builds a kodo5e character: four fixed bytes, the glyph block, a zero byte and a checksum.
std::vector<BYTE> WatermarkCharacterBlock5e(uint16_t glyphIndex, const WatermarkGlyph& glyph) {
  std::vector<BYTE> out{15, 0, 2, 15};
  AppendGlyphBlock(out, glyphIndex, glyph);
  uint32_t sum = 0;
  // The sum leaves out the four leading bytes.
  for (std::size_t i = 4; i < out.size(); ++i) sum += out[i];
  out.push_back(0);
  // Makes the summed bytes and the checksum come to 0 modulo 256: a sum of 300 leaves 44, so 212
  // is sent. The outer remainder turns 256 into 0 when the sum is already a multiple.
  out.push_back(BYTE((256 - sum % 256) % 256));
  return out;
}

std::vector<BYTE> WatermarkCharacterBlockXl(uint16_t glyphIndex, const WatermarkGlyph& glyph) {
  std::vector<BYTE> out{1, 0};
  AppendGlyphBlock(out, glyphIndex, glyph);
  return out;
}

// Returns the header as separate blocks that belong together in this order: glyph count, "GT"
// segment head with its size, table directory, table data and closing segment. One unreadable
// table voids the whole header.
std::optional<std::vector<std::vector<BYTE>>> BuildXlWatermarkFontHeader(const WatermarkFontJob& job) {
  const auto kept = KeptTablesOf(job, false);
  if (!kept) return std::nullopt;
  std::vector<std::vector<BYTE>> blocks;
  blocks.push_back({0, 0, 0x00, 0x01, 1, 0, BYTE(job.numGlyphs >> 8), BYTE(job.numGlyphs)});
  std::vector<BYTE> segment{'G', 'T'};
  // The size covers the directory and all padded tables, so the blocks up to the closing segment
  // must add up to it.
  Put32(segment, uint32_t(kept->Size()));
  blocks.push_back(segment);
  blocks.push_back(KeptTableDirectory(*kept));
  constexpr std::size_t kPiece = 32768;
  for (const KeptTable& table : kept->tables) {
    auto padded = PaddedTable(job.image, table);
    if (!padded) return std::nullopt;
    std::vector<BYTE>& bytes = *padded;
    // Tables below 65536 bytes go out whole. Larger ones are cut into pieces of 32768: 70000 bytes
    // become 32768, 32768 and 4464.
    if (bytes.size() < 2 * kPiece) {
      blocks.push_back(std::move(bytes));
      continue;
    }
    std::size_t at = 0;
    for (; bytes.size() - at >= kPiece; at += kPiece)
      blocks.emplace_back(bytes.begin() + at, bytes.begin() + at + kPiece);
    // An exact multiple of the piece size leaves nothing over, and no empty block is added.
    if (at < bytes.size()) blocks.emplace_back(bytes.begin() + at, bytes.end());
  }
  blocks.push_back({0xFF, 0xFF, 0, 0, 0, 0});
  return blocks;
}

std::vector<BYTE> XlWatermarkFontName(std::u16string_view faceName, uint16_t fontId) {
  char prefix[16];
  // A 16-bit id takes at most four hex digits, so the prefix has at most eight characters and fits
  // the buffer.
  const int length = std::snprintf(prefix, sizeof prefix, "OT:%x:", unsigned(fontId));
  std::vector<BYTE> name(prefix, prefix + length);
  for (char16_t unit : faceName) {
    // The name follows the single-byte prefix as 16-bit units, low byte first, unlike the
    // big-endian font data.
    name.push_back(BYTE(unit));
    name.push_back(BYTE(unit >> 8));
  }
  // Counted as 16-bit units up to the first zero unit.
  for (std::size_t i = 0; i + 1 < name.size(); i += 2)
    if (name[i] == 0 && name[i + 1] == 0) return std::vector<BYTE>(name.begin(), name.begin() + i);
  // Keeps the length a whole number of 16-bit units. Id 5 gives the five-byte prefix "OT:5:", so
  // with a two-unit name the nine bytes are cut to eight.
  if (name.size() % 2 != 0) name.pop_back();
  return name;
}

}  // namespace pcl
