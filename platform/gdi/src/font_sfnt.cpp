// Font table readers: bounded big-endian reads, each table checked for the fields it must hold.
#include "font_sfnt.h"

#include <algorithm>

namespace platform::gdi::sfnt {

// Turns the raw bytes of a font file into a FaceTables struct. ReadFace drives the work:
// ReadDirectory picks the face and checks where its tables lie, Find and Require cut a table out
// of the file, and the Read functions decode it through a Reader. Reader's accesses pass through
// Need, which compares n with what is left after `at` instead of adding the two, so a huge offset
// cannot wrap round and pass. A failure leaves as FontError, so the caller gets a complete face or
// none.
void Reader::Need(std::size_t at, std::size_t n) const {
  if (at > bytes_.size() || n > bytes_.size() - at)
    throw FontError(std::string("font table '") + what_ + "' is truncated");
}
uint8_t Reader::U8(std::size_t at) const {
  Need(at, 1);
  return bytes_[at];
}
uint16_t Reader::U16(std::size_t at) const {
  Need(at, 2);
  return uint16_t(bytes_[at] << 8 | bytes_[at + 1]);
}
uint32_t Reader::U32(std::size_t at) const {
  Need(at, 4);
  // The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted
  // by 24, would run into the sign bit.
  return uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8 | bytes_[at + 3];
}
Bytes Reader::Sub(std::size_t at, std::size_t length) const {
  Need(at, length);
  // The result is a view into the same bytes, not a copy, so it lives only as long as the file's
  // buffer.
  return bytes_.subspan(at, length);
}

namespace {

constexpr uint32_t kCollection = Tag("ttcf");

std::string TagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // The tag comes from the file and ends up in error messages, so a byte outside printable ASCII
    // is shown as '?'.
    const char c = char((tag >> shift) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

Head ReadHead(Bytes bytes) {
  const Reader r(bytes, "head");
  if (r.U32(12) != 0x5F0F3CF5) throw FontError("font table 'head' has a wrong magic number");
  Head h;
  h.unitsPerEm = r.U16(18);
  // The lower bound also rejects zero, which could not serve as the divisor when font units are
  // scaled.
  if (h.unitsPerEm < 16 || h.unitsPerEm > 16384) throw FontError("font table 'head' has units per em out of range");
  h.xMin = r.S16(36);
  h.yMin = r.S16(38);
  h.xMax = r.S16(40);
  h.yMax = r.S16(42);
  h.macStyle = r.U16(44);
  h.lowestRecPPEM = r.U16(46);
  return h;
}

Hhea ReadHhea(Bytes bytes) {
  const Reader r(bytes, "hhea");
  Hhea h;
  h.ascender = r.S16(4);
  h.descender = r.S16(6);
  h.lineGap = r.S16(8);
  h.advanceWidthMax = r.U16(10);
  h.minLeftSideBearing = r.S16(12);
  h.minRightSideBearing = r.S16(14);
  h.caretSlopeRise = r.S16(18);
  h.caretSlopeRun = r.S16(20);
  h.numberOfHMetrics = r.U16(34);
  return h;
}

// The table grew with its versions, so how many bytes are required depends on the version field:
// the read at 76 makes 78 bytes the minimum, and the later fields are read only from a version
// that has them. Otherwise they keep the defaults of Os2, such as 32 for breakChar.
Os2 ReadOs2(Bytes bytes) {
  const Reader r(bytes, "OS/2");
  Os2 o;
  o.version = r.U16(0);
  o.xAvgCharWidth = r.S16(2);
  o.usWeightClass = r.U16(4);
  o.usWidthClass = r.U16(6);
  o.fsType = r.U16(8);
  for (int i = 0; i < 4; ++i) o.subscript[i] = r.S16(10 + 2 * i);
  for (int i = 0; i < 4; ++i) o.superscript[i] = r.S16(18 + 2 * i);
  o.yStrikeoutSize = r.S16(26);
  o.yStrikeoutPosition = r.S16(28);
  for (int i = 0; i < 10; ++i) o.panose[i] = r.U8(32 + i);
  for (int i = 0; i < 4; ++i) o.vendor[i] = r.U8(58 + i);
  o.fsSelection = r.U16(62);
  o.firstChar = r.U16(64);
  o.lastChar = r.U16(66);
  o.typoAscender = r.S16(68);
  o.typoDescender = r.S16(70);
  o.typoLineGap = r.S16(72);
  o.winAscent = r.U16(74);
  o.winDescent = r.U16(76);
  if (o.version >= 1) o.codePageRange1 = r.U32(78);
  if (o.version >= 2) {
    o.xHeight = r.S16(86);
    o.capHeight = r.S16(88);
    o.defaultChar = r.U16(90);
    o.breakChar = r.U16(92);
  }
  return o;
}

Post ReadPost(Bytes bytes) {
  const Reader r(bytes, "post");
  Post p;
  p.italicAngle = int32_t(r.U32(4));
  p.underlinePosition = r.S16(8);
  p.underlineThickness = r.S16(10);
  p.isFixedPitch = r.U32(12);
  return p;
}

// Format 4 holds four parallel arrays with one entry per segment, with two bytes of padding after
// the end codes. With 3 segments, ends start at 14, starts at 22, deltas at 28 and ranges at 34.
void MapFormat4(const Reader& r, std::size_t at, CharMap& map) {
  const std::size_t length = r.U16(at + 2);
  // Reads are confined to the subtable's declared length, raised to 14 so that the fixed header is
  // covered even when the declared length is shorter.
  const Reader t(r.Sub(at, std::max<std::size_t>(length, 14)), "cmap");
  const std::size_t segments = t.U16(6) / 2;
  const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    ranges = deltas + 2 * segments;
  int64_t previousEnd = -1;  // segments ascend without overlap, so all of them map each code once
  for (std::size_t s = 0; s < segments; ++s) {
    const uint32_t end = t.U16(ends + 2 * s), start = t.U16(starts + 2 * s);
    const uint16_t delta = t.U16(deltas + 2 * s), range = t.U16(ranges + 2 * s);
    if (start > end || int64_t(start) <= previousEnd) throw FontError("font table 'cmap' has disordered segments");
    previousEnd = end;
    // The counter is 32 bits wide because a segment may end at 0xFFFF, where a 16-bit counter
    // would wrap to 0 and loop for ever.
    for (uint32_t c = start; c <= end; ++c) {
      uint16_t glyph = 0;
      if (range == 0) {
        // The sum is taken modulo 65536, which lets delta act as a negative number: code 0x41 with
        // delta 0xFFE2 gives glyph 0x23.
        glyph = uint16_t(c + delta);
      } else {
        // A nonzero range is a byte offset counted from its own slot in the ranges array. With 3
        // segments, segment 1 has its slot at 36, so a range of 4 puts the glyph of its first code
        // at 40, just past the array.
        const uint16_t raw = t.U16(ranges + 2 * s + range + 2 * (c - start));
        // A stored 0 means no glyph and must stay 0; adding delta would turn it into some other
        // glyph.
        glyph = raw == 0 ? 0 : uint16_t(raw + delta);
      }
      map.glyphs[c] = glyph;
    }
  }
}

void MapFormat12(const Reader& r, std::size_t at, CharMap& map) {
  const uint32_t groups = r.U32(at + 12);
  (void)r.Sub(at + 16, std::size_t(groups) * 12);  // the whole group list is inside the table
  // Starting at -1 in a signed 64-bit type lets the first group begin at code 0 and still compares
  // correctly with any 32-bit code.
  int64_t previousEnd = -1;
  for (uint32_t g = 0; g < groups; ++g) {
    const std::size_t p = at + 16 + std::size_t(g) * 12;
    const uint32_t start = r.U32(p), end = r.U32(p + 4), glyph = r.U32(p + 8);
    if (start > end || int64_t(start) <= previousEnd) throw FontError("font table 'cmap' has disordered groups");
    previousEnd = end;
    // The map has 65536 entries, so codes above 0xFFFF are dropped: a group from 0xFFF0 to 0x1000F
    // fills 16 entries, and one that starts higher fills none. The limit also keeps the loop
    // finite when end is 0xFFFFFFFF.
    for (uint32_t c = start; c <= std::min<uint32_t>(end, 0xFFFF); ++c) map.glyphs[c] = uint16_t(glyph + (c - start));
  }
}

CharMap ReadCmap(Bytes bytes) {
  const Reader r(bytes, "cmap");
  const uint16_t count = r.U16(2);
  // Preference: Windows full Unicode, Windows BMP, Unicode platform, then Windows symbol.
  int bestRank = 0;
  std::size_t bestOffset = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t platform = r.U16(4 + 8 * i), encoding = r.U16(6 + 8 * i);
    const uint32_t offset = r.U32(8 + 8 * i);
    // The format is read before the platform is judged, so a record pointing outside the table
    // fails the whole font even if it would not have been chosen.
    const uint16_t format = r.U16(offset);
    if (format != 4 && format != 12) continue;
    int rank = 0;
    if (platform == 3 && encoding == 10)
      rank = 4;
    else if (platform == 3 && encoding == 1)
      rank = 3;
    else if (platform == 0)
      rank = 2;
    else if (platform == 3 && encoding == 0)
      rank = 1;
    // The strict comparison keeps the first of several equally ranked subtables, and a record of
    // rank 0 is never taken.
    if (rank > bestRank) bestRank = rank, bestOffset = offset;
  }
  if (bestRank == 0) throw FontError("font table 'cmap' has no Unicode or symbol subtable");
  CharMap map;
  map.symbol = bestRank == 1;
  // Both mapping functions write by index without growing the vector, so it must have its full
  // size first.
  map.glyphs.assign(0x10000, 0);
  if (r.U16(bestOffset) == 4)
    MapFormat4(r, bestOffset, map);
  else
    MapFormat12(r, bestOffset, map);
  if (map.symbol)  // symbol fonts answer single-byte codes through F000-F0FF
    for (char16_t c = 0; c < 0x100; ++c)
      if (map.glyphs[c] == 0) map.glyphs[c] = map.glyphs[0xF000 + c];
  return map;
}

void ReadNames(Bytes bytes, FaceTables& face) {
  const Reader r(bytes, "name");
  const uint16_t count = r.U16(2), storage = r.U16(4);
  for (uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = 6 + 12 * std::size_t(i);
    // Records of other platforms are skipped before their text is located, so a bad string offset
    // in one of them does no harm.
    if (r.U16(rec) != 3 || (r.U16(rec + 2) != 1 && r.U16(rec + 2) != 0)) continue;
    const uint16_t language = r.U16(rec + 4), id = r.U16(rec + 6);
    // Text offsets count from the storage area, not from the table's start. Clearing the low bit
    // of the length drops a stray odd byte, since the text is in 16-bit units.
    const Bytes text = r.Sub(std::size_t(storage) + r.U16(rec + 10), r.U16(rec + 8) & ~1u);
    std::u16string value;
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) value += char16_t(text[k] << 8 | text[k + 1]);
    std::u16string* target = id == 1   ? &face.family
                             : id == 2 ? &face.style
                             : id == 3 ? &face.unique
                             : id == 4 ? &face.full
                                       : nullptr;
    // The first name found serves as a fallback until one in US English (0x409) replaces it. With
    // 0x407, 0x409 and 0x40C in that order, the second is kept.
    if (target && (target->empty() || language == 0x409)) *target = value;
  }
}

}  // namespace

uint32_t FaceCount(Bytes file) {
  const Reader r(file, "directory");
  if (r.U32(0) != kCollection) return 1;
  const uint32_t count = r.U32(8);
  if (count == 0 || count > 4096) throw FontError("font collection has a face count out of range");
  return count;
}

std::optional<Bytes> Directory::Find(Bytes file, uint32_t tag) const {
  for (const auto& t : tables)
    if (t.tag == tag) return file.subspan(t.offset, t.length);
  return std::nullopt;
}

Bytes Directory::Require(Bytes file, uint32_t tag) const {
  const auto found = Find(file, tag);
  if (!found) throw FontError("font has no '" + TagText(tag) + "' table");
  return *found;
}

Directory ReadDirectory(Bytes file, uint32_t index) {
  const Reader r(file, "directory");
  Directory d;
  if (r.U32(0) == kCollection) {
    if (index >= FaceCount(file)) throw FontError("font collection has no face " + std::to_string(index));
    d.offset = r.U32(12 + 4 * std::size_t(index));
  } else if (index != 0) {
    throw FontError("font file holds one face only");
  }
  // For a file with a single face the offset is still 0, so both kinds of file are read alike from
  // here on.
  d.version = r.U32(d.offset);
  if (d.version != 0x00010000 && d.version != Tag("OTTO") && d.version != Tag("true"))
    throw FontError("font file has an unknown version");
  const uint16_t count = r.U16(d.offset + 4);
  for (uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = d.offset + 12 + 16 * std::size_t(i);
    TableRecord t{r.U32(rec), r.U32(rec + 4), r.U32(rec + 8), r.U32(rec + 12)};
    // Table offsets count from the start of the file even inside a collection, so d.offset is not
    // added. Subtracting after the first test avoids overflow in offset + length.
    if (t.offset > file.size() || t.length > file.size() - t.offset)
      throw FontError("font table '" + TagText(t.tag) + "' lies outside the file");
    d.tables.push_back(t);
  }
  return d;
}

FaceTables ReadFace(Bytes file, uint32_t index) {
  FaceTables face;
  face.directory = ReadDirectory(file, index);
  const auto& d = face.directory;
  face.head = ReadHead(d.Require(file, Tag("head")));
  face.hhea = ReadHhea(d.Require(file, Tag("hhea")));
  face.numGlyphs = Reader(d.Require(file, Tag("maxp")), "maxp").U16(4);
  if (face.numGlyphs == 0) throw FontError("font table 'maxp' counts no glyphs");
  // A missing OS/2 table leaves os2 empty, so users can tell it is absent, whereas a missing post
  // table just leaves zeros.
  if (const auto os2 = d.Find(file, Tag("OS/2"))) face.os2 = ReadOs2(*os2);
  if (const auto post = d.Find(file, Tag("post"))) face.post = ReadPost(*post);
  face.cmap = ReadCmap(d.Require(file, Tag("cmap")));
  // This needs numGlyphs and so follows maxp. Codes mapped past the last glyph become 0, which
  // keeps every entry of the map a valid index.
  for (auto& glyph : face.cmap.glyphs)
    if (glyph >= face.numGlyphs) glyph = 0;
  if (const auto name = d.Find(file, Tag("name"))) ReadNames(*name, face);
  face.cff = d.Find(file, Tag("CFF ")).has_value();
  // Without a CFF table the outlines must come from glyf and loca, so their absence is reported
  // here; their contents are not read.
  if (!face.cff) {
    (void)d.Require(file, Tag("glyf"));
    (void)d.Require(file, Tag("loca"));
  }
  return face;
}

}  // namespace platform::gdi::sfnt
