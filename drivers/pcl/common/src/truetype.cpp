// The shared TrueType readers: every value is read through TrueTypeImage::At, which refuses what
// lies outside the font's bytes.
#include "pclcommon/truetype.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace pcl {
namespace {

constexpr uint32_t kCollectionTag = TrueTypeTag("ttcf");
constexpr uint32_t kCollectionTagUpper = TrueTypeTag("TTCF");
constexpr std::size_t kOffsetTableSize = 12;
constexpr std::size_t kTableRecordSize = 16;

// Font values are big-endian, so they are put together byte by byte, which also works at odd
// addresses.
std::optional<uint32_t> U32(const TrueTypeImage& image, uint64_t offset) {
  const BYTE* p = image.At(offset, 4);
  if (p == nullptr) return std::nullopt;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::optional<uint16_t> U16(const TrueTypeImage& image, uint64_t offset) {
  const BYTE* p = image.At(offset, 2);
  if (p == nullptr) return std::nullopt;
  return uint16_t(p[0] << 8 | p[1]);
}

// Unchecked, unlike U16: the caller must already have both bytes from At.
uint16_t Big16(const BYTE* p) { return uint16_t(p[0] << 8 | p[1]); }

void PutBig16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(BYTE(value >> 8));
  out.push_back(BYTE(value));
}

void PutBig32(std::vector<BYTE>& out, uint32_t value) {
  PutBig16(out, value >> 16);
  PutBig16(out, value);
}

// The table records of a directory, each checked to lie inside the image with its own bytes.
struct DirectoryRecord {
  uint32_t tag, checksum, offset, length;
};
// Only the records are checked here. Whether a table's own bytes lie inside the image is left to
// an At call by whoever uses the record.
std::optional<std::vector<DirectoryRecord>> ReadDirectory(const TrueTypeImage& image, uint32_t directory) {
  const auto count = U16(image, uint64_t(directory) + 4);
  // One check covers the 12-byte header and all the records, 172 bytes for ten tables, which is
  // why the reads below are dereferenced without a test.
  if (!count || image.At(directory, kOffsetTableSize + kTableRecordSize * *count) == nullptr) return std::nullopt;
  std::vector<DirectoryRecord> records;
  records.reserve(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t at = uint64_t(directory) + kOffsetTableSize + kTableRecordSize * i;
    records.push_back({*U32(image, at), *U32(image, at + 4), *U32(image, at + 8), *U32(image, at + 12)});
  }
  return records;
}

// Whether the naming table of the face at `directory` holds a full name (platform 3, name id 4)
// containing `face`; none when the face has no naming table.
std::optional<bool> FullNameContains(const TrueTypeImage& image, uint32_t directory, std::u16string_view face) {
  const auto name = FindTrueTypeTable(image, directory, TrueTypeTag("name"));
  if (!name) return std::nullopt;
  const auto count = U16(image, uint64_t(name->offset) + 2);
  const auto stringOffset = U16(image, uint64_t(name->offset) + 4);
  // A damaged table answers false, not none: the face has a naming table but no matching name, and
  // FindCollectionMember treats the two differently.
  if (!count || !stringOffset) return false;
  for (uint32_t i = 0; i < *count; ++i) {
    const BYTE* record = image.At(uint64_t(name->offset) + 6 + 12 * uint64_t(i), 12);
    if (record == nullptr) return false;
    // Within the 12-byte record, platform is at 0, name id at 6, length at 8 and the text's offset
    // at 10.
    if (Big16(record) != 3 || Big16(record + 6) != 4) continue;
    const uint16_t length = Big16(record + 8);
    const BYTE* text = image.At(uint64_t(name->offset) + *stringOffset + Big16(record + 10), length);
    // A name whose text lies outside the font is skipped, as a later record may still match.
    if (text == nullptr) continue;
    std::u16string full(length / 2, u'\0');
    for (std::size_t k = 0; k < full.size(); ++k) full[k] = char16_t(Big16(text + 2 * k));
    // A partial match is enough: asking for "Mincho" accepts "MS Mincho", and an empty face
    // matches the first full name read.
    if (full.find(face) != std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

// Offsets count from the start of the font file, while data begins at file position base, so base
// is taken off first. A length of 0 exactly at the end is accepted, and that pointer must not be
// read.
const BYTE* TrueTypeImage::At(uint64_t offset, uint64_t length) const {
  if (data == nullptr || offset < base) return nullptr;
  const uint64_t start = offset - base;
  // Testing start first keeps size - start from wrapping, and subtracting avoids an overflowing
  // sum. With size 100 and start 90, a length of 20 exceeds the 10 left and is refused.
  if (start > size || length > size - start) return nullptr;
  return data + start;
}

TrueTypeImage WholeFontImage(const BYTE* data, std::size_t size) { return {data, size, 0}; }

// Serves bytes that begin at a face's directory although the table offsets count from the start of
// the file. The missing distance is the furthest table end less the size: an end at 5000 with 1000
// bytes gives base 4000.
TrueTypeImage FaceDirectoryImage(const BYTE* data, std::size_t size) {
  TrueTypeImage local{data, size, 0};
  const auto records = ReadDirectory(local, 0);
  if (!records) return local;
  uint64_t furthest = 0;
  for (const DirectoryRecord& r : *records) furthest = std::max(furthest, uint64_t(r.offset) + r.length);
  uint64_t base = furthest > size ? furthest - size : 0;
  // Rounded up to a multiple of four because the last table's length may omit its padding: an end
  // at 4999 gives 3999, then 4000.
  base = (base + 3) & ~uint64_t(3);
  if (base > UINT32_MAX) return local;
  // Tables lie behind their directory. When one would lie before its end, the furthest table end
  // is not the file's: a table runs past the font's end, and nothing of the font is read.
  const uint64_t directoryEnd = base + kOffsetTableSize + kTableRecordSize * records->size();
  for (const DirectoryRecord& r : *records)
    if (r.offset < directoryEnd) return {data, 0, 0};
  return {data, size, uint32_t(base)};
}

bool IsFontCollection(const TrueTypeImage& image) {
  const auto tag = U32(image, image.base);
  return tag && (*tag == kCollectionTag || *tag == kCollectionTagUpper);
}

// Picks the first member whose full name contains the face name. If members have naming tables but
// none matches, the first member is taken; if none has one, there is no answer. A plain font
// answers with its own directory at base.
std::optional<uint32_t> FindCollectionMember(const TrueTypeImage& image, std::u16string_view faceName,
                                             bool stripVerticalMark) {
  if (!IsFontCollection(image)) {
    if (!ReadDirectory(image, image.base)) return std::nullopt;
    return image.base;
  }
  if (stripVerticalMark && !faceName.empty() && faceName.front() == u'@') faceName.remove_prefix(1);
  const auto count = U32(image, uint64_t(image.base) + 8);
  if (!count) return std::nullopt;
  bool named = false;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto member = U32(image, uint64_t(image.base) + 12 + 4 * uint64_t(i));
    // The offset list ends early; the members seen so far still decide the result.
    if (!member) break;
    const auto contains = FullNameContains(image, *member, faceName);
    if (!contains) continue;
    if (*contains) return *member;
    named = true;
  }
  if (!named) return std::nullopt;
  return U32(image, uint64_t(image.base) + 12);
}

// The first record with the tag decides, and a table that runs outside the image is reported as
// missing. Callers can therefore read within the returned length without the read failing.
std::optional<TrueTypeTable> FindTrueTypeTable(const TrueTypeImage& image, uint32_t directory, uint32_t tag) {
  const auto records = ReadDirectory(image, directory);
  if (!records) return std::nullopt;
  for (const DirectoryRecord& r : *records)
    if (r.tag == tag) {
      if (image.At(r.offset, r.length) == nullptr) return std::nullopt;
      return TrueTypeTable{r.offset, r.length};
    }
  return std::nullopt;
}

std::optional<TrueTypeTable> LocateGlyphData(const TrueTypeImage& image, uint32_t directory, uint32_t glyphId) {
  const auto glyf = FindTrueTypeTable(image, directory, TrueTypeTag("glyf"));
  const auto loca = FindTrueTypeTable(image, directory, TrueTypeTag("loca"));
  const auto maxp = FindTrueTypeTable(image, directory, TrueTypeTag("maxp"));
  const auto head = FindTrueTypeTable(image, directory, TrueTypeTag("head"));
  // The minimum lengths cover the fixed reads below, two bytes at 4 in maxp and at 50 in head, so
  // those can be dereferenced directly.
  if (!glyf || !loca || !maxp || !head || maxp->length < 6 || head->length < 54) return std::nullopt;
  const uint16_t glyphCount = *U16(image, uint64_t(maxp->offset) + 4);
  if (glyphId >= glyphCount) return std::nullopt;
  const bool longOffsets = *U16(image, uint64_t(head->offset) + 50) != 0;
  uint64_t start, end;
  if (longOffsets) {
    // The glyph's end is the next glyph's start, so two entries must fit: glyph 3 needs entries 3
    // and 4, which is 20 bytes of long offsets.
    if ((uint64_t(glyphId) + 2) * 4 > loca->length) return std::nullopt;
    start = *U32(image, uint64_t(loca->offset) + 4 * uint64_t(glyphId));
    end = *U32(image, uint64_t(loca->offset) + 4 * uint64_t(glyphId) + 4);
  } else {
    if ((uint64_t(glyphId) + 2) * 2 > loca->length) return std::nullopt;
    // Short entries store half the offset, so a stored 50 means byte 100.
    start = uint64_t(*U16(image, uint64_t(loca->offset) + 2 * uint64_t(glyphId))) * 2;
    end = uint64_t(*U16(image, uint64_t(loca->offset) + 2 * uint64_t(glyphId) + 2)) * 2;
  }
  // Equal offsets are valid and give length 0, a glyph without an outline. The returned offset
  // counts from the start of the file, like the table's.
  if (end < start || end > glyf->length) return std::nullopt;
  return TrueTypeTable{uint32_t(glyf->offset + start), uint32_t(end - start)};
}

std::vector<uint16_t> CompositeGlyphComponents(const BYTE* glyph, std::size_t length) {
  std::vector<uint16_t> components;
  constexpr std::size_t kHeader = 10;
  // A negative contour count marks a composite glyph; simple glyphs have no components and give an
  // empty list.
  if (glyph == nullptr || length < kHeader || int16_t(Big16(glyph)) >= 0) return components;
  constexpr uint16_t kWordArguments = 0x0001, kScale = 0x0008, kMoreComponents = 0x0020;
  constexpr uint16_t kXYScale = 0x0040, kTwoByTwo = 0x0080;
  std::size_t at = kHeader;
  uint16_t flags;
  do {
    // A truncated record ends the list, keeping the components already read.
    if (at + 4 > length) break;
    flags = Big16(glyph + at);
    components.push_back(Big16(glyph + at + 2));
    // The step covers flags and glyph index, then the arguments, then at most one transform. Flags
    // 0x0029 mean word arguments, one scale and more to come: 4 + 4 + 2 = 10 bytes.
    at += 4 + ((flags & kWordArguments) ? 4 : 2);
    if (flags & kScale)
      at += 2;
    else if (flags & kXYScale)
      at += 4;
    else if (flags & kTwoByTwo)
      at += 8;
  } while (flags & kMoreComponents);
  return components;
}

// Answers 4 when a platform 3 subtable of format 4 exists and -1 otherwise, including for a
// missing or truncated table.
int16_t ReadCmapKind(const TrueTypeImage& image, uint32_t directory) {
  const auto cmap = FindTrueTypeTable(image, directory, TrueTypeTag("cmap"));
  if (!cmap) return -1;
  const auto count = U16(image, uint64_t(cmap->offset) + 2);
  for (uint32_t i = 0; count && i < *count; ++i) {
    const uint64_t record = uint64_t(cmap->offset) + 4 + 8 * uint64_t(i);
    const auto platform = U16(image, record);
    const auto subtable = U32(image, record + 4);
    if (!platform || !subtable) break;
    if (*platform != 3 || *subtable >= cmap->length) continue;
    const auto format = U16(image, uint64_t(cmap->offset) + *subtable);
    if (format && *format == 4) return 4;
  }
  return -1;
}

bool IsKeptTableTag(uint32_t tag) {
  static constexpr const char* kKept[] = {"cvt",  "CVT",  "cvt ", "CVT ", "fpgm", "FPGM", "head", "HEAD",
                                          "hhea", "HHEA", "hmtx", "HMTX", "maxp", "MAXP", "prep", "PREP"};
  // The tag as text: its bytes up to the first zero.
  char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), '\0'};
  // Ending at the first zero lets a tag padded with a zero byte match "cvt", beside the usual form
  // padded with a space.
  const std::string_view name(text);
  return std::any_of(std::begin(kKept), std::end(kKept), [&](const char* kept) { return name == kept; });
}

uint64_t KeptTables::Size() const {
  uint64_t size = DirectorySize();
  for (const KeptTable& table : tables) size += table.paddedLength;
  return size;
}

// Selects the tables to send, works out how many bytes each takes with padding, and assigns their
// offsets in the download. The tables stay in directory order.
std::optional<KeptTables> BuildKeptTables(const TrueTypeImage& image, uint32_t directory, PaddingRule rule) {
  const auto records = ReadDirectory(image, directory);
  if (!records) return std::nullopt;
  const BYTE* offsetTable = image.At(directory, kOffsetTableSize);
  KeptTables kept;
  std::copy(offsetTable, offsetTable + 4, kept.version);
  kept.searchRange = Big16(offsetTable + 6);
  kept.entrySelector = Big16(offsetTable + 8);
  kept.rangeShift = Big16(offsetTable + 10);
  // A directory that does not open the file is a collection member's.
  const bool capped = rule == PaddingRule::capAlways || directory != 0;
  std::vector<uint32_t> offsets;
  // Offsets of all tables are collected, not just the kept ones, because any table can be the
  // neighbour that limits the padding.
  for (const DirectoryRecord& r : *records) offsets.push_back(r.offset);
  std::sort(offsets.begin(), offsets.end());
  for (const DirectoryRecord& r : *records) {
    if (!IsKeptTableTag(r.tag)) continue;
    const uint64_t rounded = (uint64_t(r.length) + 3) & ~uint64_t(3);
    // Searching for a strictly greater offset skips tables that share this one's start. For a
    // table of 54 bytes at 1000 with the next at 1060, the gap is 60 and the cap reduces it to 56.
    const auto next = std::upper_bound(offsets.begin(), offsets.end(), r.offset);
    uint64_t padded;
    if (next == offsets.end()) {
      // With no table behind it, the table takes everything up to the image's end.
      padded = std::max<uint64_t>(r.length, image.End() > r.offset ? image.End() - r.offset : 0);
    } else {
      padded = *next - uint64_t(r.offset);
      if (capped) padded = std::min(padded, rounded);
      // Tables that overlap the next one still go out whole.
      padded = std::max<uint64_t>(padded, r.length);
    }
    // What lies beyond the image cannot be sent: the padding stops at its end, the table must not.
    if (image.At(r.offset, r.length) == nullptr) return std::nullopt;
    padded = std::min<uint64_t>(padded, image.End() - r.offset);
    kept.tables.push_back({r.tag, r.checksum, r.offset, r.length, 0, uint32_t(padded)});
  }
  // Offsets run on from the directory without gaps, so the tables must be sent in this order and
  // at exactly their padded lengths.
  uint64_t at = kept.DirectorySize();
  for (KeptTable& table : kept.tables) {
    if (at > UINT32_MAX) return std::nullopt;
    table.newOffset = uint32_t(at);
    at += table.paddedLength;
  }
  if (at > UINT32_MAX) return std::nullopt;
  return kept;
}

// Writes the directory that precedes the tables. The count is one higher because of the added
// "gdir" record, whose checksum, offset and length are zero; the search fields are taken over from
// the font unchanged.
std::vector<BYTE> KeptTableDirectory(const KeptTables& kept) {
  std::vector<BYTE> out(kept.version, kept.version + 4);
  PutBig16(out, uint32_t(kept.tables.size() + 1));
  PutBig16(out, kept.searchRange);
  PutBig16(out, kept.entrySelector);
  PutBig16(out, kept.rangeShift);
  PutBig32(out, TrueTypeTag("gdir"));
  for (int i = 0; i < 3; ++i) PutBig32(out, 0);
  for (const KeptTable& table : kept.tables) {
    PutBig32(out, table.tag);
    PutBig32(out, table.checksum);
    PutBig32(out, table.newOffset);
    PutBig32(out, table.length);
  }
  return out;
}

// A single handle equal to the character at its position is enough for true; an empty run gives
// false.
bool GlyphHandlesAreCodes(const uint32_t* handles, const WCHAR* text, std::size_t count) {
  if (handles == nullptr || text == nullptr) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (handles[i] == uint32_t(text[i])) return true;
  return false;
}

// Reads an escape, '(', up to five digits and a capital letter. For 19 and 'U' the value is 19 *
// 32 + 85 - 64 = 629. The digit limit keeps the product within 32 bits, and 0 stands for anything
// malformed.
int32_t SymbolSetValue(std::string_view selection) {
  const std::size_t escape = selection.find('\x1B');
  if (escape == std::string_view::npos || escape + 1 >= selection.size() || selection[escape + 1] != '(') return 0;
  int32_t number = 0;
  std::size_t at = escape + 2;
  const std::size_t digits = at;
  for (; at < selection.size() && selection[at] >= '0' && selection[at] <= '9' && at - digits < 5; ++at)
    number = number * 10 + (selection[at] - '0');
  if (at == digits || at >= selection.size()) return 0;
  const char letter = selection[at];
  if (letter < 'A' || letter > 'Z') return 0;
  return number * 32 + letter - 64;
}

int32_t FontRotationAngle(float eM11, float eM12) {
  // The axis cases are settled first, which also keeps a zero eM11 out of the division.
  if (eM12 == 0) return eM11 < 0 ? 180 : 0;
  if (eM11 == 0) return eM12 > 0 ? 270 : 90;
  // The arctangent cannot tell opposite directions apart, so a negative eM11 takes off another
  // 180. For (1, 2) it gives 63, hence 297; for (-1, 2) it gives -63, hence 423 - 180 = 243.
  int32_t angle = 360 - int32_t(std::atan(double(eM12) / double(eM11)) * 180 / std::numbers::pi);
  if (eM11 < 0) angle -= 180;
  // Brings angles above 360 into 1 to 360: (1, -2) gives 423 and then 63. A slope of less than one
  // degree can come out as 360 instead of 0.
  if (angle > 360) angle = (angle - 1) % 360 + 1;
  return angle;
}

}  // namespace pcl
