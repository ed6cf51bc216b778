/*
 * Turns one page of a TIFF into blocks of 1-bit rows, where 1 is white. OpenTiffPage follows the
 * directory chain, picks the coding and checks page size and strip bounds; DecodeTiffPage takes
 * the TiffPage it returns and hands rows to a sink, strip by strip. Decoding leans on those
 * checks, so the page must come from OpenTiffPage and be decoded from the same input. What cannot
 * be read is thrown as std::runtime_error, while damaged CCITT data or missing rows still yield a
 * page, reported by a false result.
 */
#include "twain_datasource/tiff_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "jbigstrip/jbig_strip.h"
#include "ccittstrip/ccitt_decoder.h"

namespace tavds {

using ccittstrip::CcittDecoder;

namespace {

// Callers go on after a check as if it had held, which is right only while this never returns.
[[noreturn]] void Fail(const std::string& reason) { throw std::runtime_error("TIFF page: " + reason); }

// Tags of the directory the page needs.
enum Tag : std::uint16_t {
  kNewSubfileType = 254,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kT4Options = 292,
  kT6Options = 293,
  kResolutionUnit = 296,
  kPageNumber = 297,
};

constexpr std::uint16_t kTypeShort = 3, kTypeRational = 5;
// More strips than rows of the largest page is no page of ours.
constexpr std::uint64_t kMaxStrips = kMaxPageHeight;
// A JBIG strip is read whole; no strip of a page within the bound comes near this.
constexpr std::uint64_t kMaxJbigStripBytes = 64u << 20;

// Adds the file's byte order to a TiffInput and turns its false results into exceptions that name
// the part being read. It keeps a reference, so the input must outlive it, and all users of that
// input share one position.
class Reader {
 public:
  Reader(TiffInput& input, bool bigEndian) : input_(input), bigEndian_(bigEndian) {}

  void Seek(std::uint64_t offset, const char* what) {
    // An offset equal to the size passes here; reading even one byte from there then fails in
    // Bytes.
    if (offset > input_.Size() || !input_.Seek(offset)) Fail(std::string("cannot seek to the ") + what);
  }
  void Bytes(void* buffer, std::size_t bytes, const char* what) {
    if (!input_.Read(buffer, bytes)) Fail(std::string("cannot read the ") + what);
  }
  std::uint16_t U16(const std::uint8_t* p) const {
    return bigEndian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    // Each byte is widened before its shift: a uint8_t would be promoted to int, and a high byte
    // of 0x80 or more shifted by 24 would reach the sign bit.
    return bigEndian_ ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                      : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
  }
  TiffInput& Input() { return input_; }

 private:
  TiffInput& input_;
  bool bigEndian_;
};

// Filtering by tag before EntryValues runs means that an entry the page does not need cannot fail
// the directory, however large its count or wherever its offset points.
bool Wanted(std::uint16_t tag) {
  switch (tag) {
    case kNewSubfileType:
    case kImageWidth:
    case kImageLength:
    case kBitsPerSample:
    case kCompression:
    case kPhotometric:
    case kFillOrder:
    case kStripOffsets:
    case kOrientation:
    case kSamplesPerPixel:
    case kRowsPerStrip:
    case kStripByteCounts:
    case kXResolution:
    case kYResolution:
    case kT4Options:
    case kT6Options:
    case kResolutionUnit:
    case kPageNumber:
      return true;
    default:
      return false;
  }
}

// The values of one entry: SHORT as 16 bits, RATIONAL as numerator and denominator, anything
// else as 32 bits, from the entry itself when they fit in its 4 bytes.
std::vector<std::uint32_t> EntryValues(Reader& reader, const std::uint8_t* entry) {
  // An entry is 12 bytes: tag at 0, type at 2, count at 4, and at 8 either the values or their
  // offset in the file.
  const std::uint16_t type = reader.U16(entry + 2);
  const std::uint64_t count = reader.U32(entry + 4);
  const std::uint64_t size = type == kTypeRational ? 8 : type == kTypeShort ? 2 : 4;
  const std::uint64_t total = count * size;
  // The bound holds for entries of every kind, not just the strip lists, and comes before the
  // buffer is sized. The product above cannot wrap, as a 32-bit count times 8 fits in 64 bits.
  if (count > kMaxStrips) Fail("an entry of " + std::to_string(count) + " values");
  std::vector<std::uint8_t> bytes;
  // Two SHORTs take 4 bytes and stand in the entry itself; three take 6, so the field is then an
  // offset. With a count of 0 the bytes are copied but no value is read from them.
  if (total <= 4) {
    bytes.assign(entry + 8, entry + 12);
  } else {
    const std::uint64_t offset = reader.U32(entry + 8);
    if (offset + total > reader.Input().Size()) Fail("an entry's values lie beyond the end of the file");
    bytes.resize(static_cast<std::size_t>(total));
    reader.Seek(offset, "values of an entry");
    reader.Bytes(bytes.data(), bytes.size(), "values of an entry");
  }
  std::vector<std::uint32_t> values;
  // A RATIONAL yields two values, so a count of 1 gives n = 2 from 8 bytes: the numerator, then
  // the denominator.
  const std::size_t n = type == kTypeRational ? static_cast<std::size_t>(count) * 2 : static_cast<std::size_t>(count);
  const std::size_t width = type == kTypeShort ? 2 : 4;
  values.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    values.push_back(width == 2 ? reader.U16(bytes.data() + i * 2) : reader.U32(bytes.data() + i * 4));
  return values;
}

// Dots per inch of a RATIONAL: 0 when absent or with a zero denominator.
std::uint32_t Resolution(const std::vector<std::uint32_t>& rational, std::uint32_t unit) {
  if (rational.size() < 2 || rational[1] == 0) return 0;
  std::uint64_t numerator = rational[0];
  // Unit 3 is dots per centimetre. Multiplying first keeps the precision: 118 per cm gives 118 *
  // 254 / 100 = 299 dpi, rounded down.
  if (unit == 3) numerator = numerator * 254 / 100;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(numerator / rational[1], UINT32_MAX));
}

// The whole entry table is read in one piece before any entry is looked at, because EntryValues
// may move the input elsewhere to fetch values. `next` receives the offset of the following
// directory, 0 at the end of the chain.
TiffDirectory ParseDirectory(Reader& reader, std::uint64_t offset, bool bigEndian, std::uint64_t& next) {
  reader.Seek(offset, "directory");
  std::uint8_t countBytes[2];
  reader.Bytes(countBytes, 2, "directory");
  const std::uint64_t entries = reader.U16(countBytes);
  // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next: with 10
  // entries, 2 + 120 + 4 = 126 bytes.
  if (offset + 2 + entries * 12 + 4 > reader.Input().Size()) Fail("the directory runs past the end of the file");
  std::vector<std::uint8_t> table(static_cast<std::size_t>(entries * 12 + 4));
  reader.Bytes(table.data(), table.size(), "directory");
  next = reader.U32(table.data() + entries * 12);

  TiffDirectory directory;
  directory.bigEndian = bigEndian;
  std::vector<std::uint32_t> offsets, counts, xRational, yRational;
  std::uint32_t rowsPerStrip = 0;
  bool haveRowsPerStrip = false;
  std::set<std::uint16_t> seen;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = table.data() + i * 12;
    const std::uint16_t tag = reader.U16(entry);
    // A tag stands once in a directory; a repeat is not read again (each read may be large).
    if (!Wanted(tag) || !seen.insert(tag).second) continue;
    const std::vector<std::uint32_t> values = EntryValues(reader, entry);
    // An entry without values counts as 0, which replaces whatever the directory held for that
    // field before.
    const std::uint32_t first = values.empty() ? 0 : values[0];
    switch (tag) {
      case kNewSubfileType:
        directory.newSubfileType = first;
        break;
      case kImageWidth:
        directory.width = first;
        break;
      case kImageLength:
        directory.height = first;
        break;
      case kBitsPerSample:
        directory.bitsPerSample = first;
        break;
      case kCompression:
        directory.compression = first;
        break;
      case kPhotometric:
        directory.photometric = first;
        break;
      case kFillOrder:
        directory.fillOrder = first;
        break;
      case kStripOffsets:
        offsets = values;
        break;
      case kOrientation:
        directory.orientation = first;
        break;
      case kSamplesPerPixel:
        directory.samplesPerPixel = first;
        break;
      case kRowsPerStrip:
        rowsPerStrip = first;
        haveRowsPerStrip = true;
        break;
      case kStripByteCounts:
        counts = values;
        break;
      case kXResolution:
        xRational = values;
        break;
      case kYResolution:
        yRational = values;
        break;
      case kT4Options:
        directory.t4Options = first;
        break;
      case kT6Options:
        directory.t6Options = first;
        break;
      case kResolutionUnit:
        directory.resolutionUnit = first;
        break;
      default:
        break;
    }
  }
  // The resolutions wait until the loop is over, since the unit may come after them in the table.
  // The file's own unit is kept here because the next line changes the stored one to inches, to
  // match the converted values.
  const std::uint32_t unit = directory.resolutionUnit;
  if (unit == 3) directory.resolutionUnit = 2;
  directory.xResolution = Resolution(xRational, unit);
  directory.yResolution = Resolution(yRational, unit);
  // Lists of unequal length are cut to the shorter one, so that one index is valid in the offsets,
  // byte counts and rows alike.
  const std::size_t strips = std::min(offsets.size(), counts.size());
  directory.stripOffsets.assign(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(strips));
  directory.stripByteCounts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(strips));
  // Without a RowsPerStrip entry each strip is given the full page height; DecodeTiffPage cuts
  // that down to the rows still missing.
  directory.stripRows.assign(strips, haveRowsPerStrip ? rowsPerStrip : directory.height);
  return directory;
}

// Rows are handed on in blocks of the CCITT decoder's size.
std::size_t BlockRows(const TiffPage& page) {
  // A row longer than a block still gives 1, without which the loops over blocks would never
  // advance. The division needs a page of nonzero width.
  return std::max<std::size_t>(1, CcittDecoder::kBlockBytes / page.bytesPerRow);
}

// A JBIG strip read whole and decoded; its rows (1 = black, padded to bytes with 0) become the
// page's rows (1 = white, padded to 32 bits with white).
void DecodeJbigStrip(const TiffPage& page, Reader& reader, std::uint64_t byteCount, std::uint32_t rows,
                     const RowBlockSink& sink) {
  if (byteCount > kMaxJbigStripBytes) Fail("a JBIG strip of " + std::to_string(byteCount) + " bytes");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(byteCount));
  reader.Bytes(data.data(), data.size(), "JBIG strip");
  std::vector<std::uint8_t> plane;
  try {
    plane = jbigstrip::DecodeJbigStrip(data, page.width, rows);
  } catch (const std::runtime_error& error) {
    // The decoder's error is thrown again through Fail, so it carries the same prefix as the
    // others.
    Fail(error.what());
  }
  // Handed on a block of rows at a time, as the CCITT decoder does.
  const std::size_t planeRow = (std::size_t{page.width} + 7) / 8, outRow = page.bytesPerRow;
  const std::size_t blockRows = BlockRows(page);
  // The fill supplies the white padding, as just planeRow bytes of each row are overwritten. At a
  // width of 100, planeRow is 13 and outRow 16, so bytes 13 to 15 keep 0xFF.
  std::vector<std::uint8_t> out(std::min<std::size_t>(blockRows, rows) * outRow, 0xFF);
  for (std::uint32_t done = 0; done < rows;) {
    const std::size_t count = std::min<std::size_t>(blockRows, rows - done);
    for (std::size_t y = 0; y < count; ++y) {
      const std::uint8_t* from = plane.data() + (done + y) * planeRow;
      std::uint8_t* to = out.data() + y * outRow;
      // Inverting also turns the 0 padding bits in the last byte of the plane's row into white.
      for (std::size_t i = 0; i < planeRow; ++i) to[i] = static_cast<std::uint8_t>(~from[i]);
    }
    // The next round overwrites this buffer, so a sink must use or copy the rows before it
    // returns.
    sink(out.data(), count);
    done += static_cast<std::uint32_t>(count);
  }
}

}  // namespace

bool MemoryTiffInput::Read(void* buffer, std::size_t bytes) {
  // Comparing with the bytes left, rather than adding to the position, cannot overflow. A read is
  // all or nothing: on failure the position stays where it was.
  if (position_ > bytes_.size() || bytes > bytes_.size() - position_) return false;
  if (bytes == 0) return true;  // `buffer` may be null then
  std::memcpy(buffer, bytes_.data() + position_, bytes);
  position_ += bytes;
  return true;
}

bool MemoryTiffInput::Seek(std::uint64_t offset) {
  if (offset > bytes_.size()) return false;
  position_ = offset;
  return true;
}

// `pageIndex` counts from 0. Directories before the wanted one are parsed in full too, since that
// is how the link to the next is found, so an unreadable earlier page fails the later ones.
TiffDirectory ReadTiffDirectory(TiffInput& input, int pageIndex) {
  std::uint8_t header[8];
  if (input.Size() < 8 || !input.Seek(0) || !input.Read(header, 8)) Fail("no TIFF header");
  const bool bigEndian = header[0] == 'M' && header[1] == 'M';
  Reader reader(input, bigEndian);
  std::uint64_t offset = reader.U32(header + 4);
  for (int index = 0;; ++index) {
    if (offset == 0) Fail("no page " + std::to_string(pageIndex + 1) + " in the file");
    std::uint64_t next = 0;
    TiffDirectory directory = ParseDirectory(reader, offset, bigEndian, next);
    if (index == pageIndex) return directory;
    offset = next;
  }
}

TiffPage OpenTiffPage(TiffInput& input, int pageIndex) {
  TiffPage page;
  page.directory = ReadTiffDirectory(input, pageIndex);
  const TiffDirectory& d = page.directory;
  switch (d.compression) {
    case kCompressionJbig:
      page.coding = TiffPage::Coding::Jbig;
      break;
    case kCompressionT6:
      page.coding = TiffPage::Coding::Mmr;
      break;
    case kCompressionT4:
      // Bit 0 of T4Options marks two-dimensional coding, which is MR; without it the rows are MH.
      page.coding = (d.t4Options & 1) ? TiffPage::Coding::Mr : TiffPage::Coding::Mh;
      break;
    default:
      Fail("compression " + std::to_string(d.compression) + " is not read");
  }
  if (d.width == 0 || d.height == 0) Fail("a page without pixels");
  if (d.width > kMaxPageWidth || d.height > kMaxPageHeight)
    Fail("a page of " + std::to_string(d.width) + " x " + std::to_string(d.height) + " pixels is too large");
  if (d.xResolution == 0 || d.yResolution == 0) Fail("a page without a resolution");
  if (d.stripOffsets.empty()) Fail("a page without strips");
  for (std::size_t i = 0; i < d.stripOffsets.size(); ++i)
    if (d.stripOffsets[i] + d.stripByteCounts[i] > input.Size()) Fail("a strip lies beyond the end of the file");
  page.width = d.width;
  page.height = d.height;
  // Rows are padded to 32 bits: 100 pixels need 4 words, or 16 bytes, and 1728 need 54 words, or
  // 216 bytes.
  page.bytesPerRow = (d.width + 31) / 32 * 4;
  page.xResolution = d.xResolution;
  page.yResolution = d.yResolution;
  page.lsbFirst = d.fillOrder == 2;
  return page;
}

// A false result means that every strip was gone through but a CCITT strip was damaged or rows
// were missing. An exception can come after the sink has already received some rows, so a caller
// must be ready to drop a partial page.
bool DecodeTiffPage(const TiffPage& page, TiffInput& input, const RowBlockSink& sink) {
  const TiffDirectory& d = page.directory;
  Reader reader(input, d.bigEndian);
  std::uint32_t done = 0;
  bool intact = true;
  for (std::size_t strip = 0; strip < d.stripOffsets.size() && done < page.height; ++strip) {
    // The last strip is often shorter: 2200 rows at 1000 per strip are decoded as 1000, 1000 and
    // 200.
    const std::uint32_t rows = std::min(d.stripRows[strip], page.height - done);
    if (rows == 0) continue;
    reader.Seek(d.stripOffsets[strip], "strip");
    if (page.coding == TiffPage::Coding::Jbig) {
      DecodeJbigStrip(page, reader, d.stripByteCounts[strip], rows, sink);
    } else {
      const auto mode = page.coding == TiffPage::Coding::Mmr  ? CcittDecoder::Mode::Mmr
                        : page.coding == TiffPage::Coding::Mr ? CcittDecoder::Mode::Mr
                                                              : CcittDecoder::Mode::Mh;
      // Strips are coded independently in TIFF, so each gets a new decoder and no reference row
      // carries over.
      CcittDecoder decoder(page.width, page.bytesPerRow, mode, page.lsbFirst);
      // A failed read is passed to the decoder as 0 bytes rather than thrown, unlike reads through
      // Reader.
      decoder.DecodeStrip(
          d.stripByteCounts[strip], rows,
          [&](std::uint8_t* buffer, std::size_t bytes) { return input.Read(buffer, bytes) ? bytes : 0; }, sink);
      if (decoder.Damaged()) intact = false;
    }
    done += rows;
  }
  // Rows the strips leave out are white.
  if (done < page.height) {
    intact = false;
    const std::size_t blockRows = BlockRows(page);
    std::vector<std::uint8_t> white;
    while (done < page.height) {
      const std::size_t count = std::min<std::size_t>(blockRows, page.height - done);
      white.assign(count * page.bytesPerRow, 0xFF);
      sink(white.data(), count);
      done += static_cast<std::uint32_t>(count);
    }
  }
  return intact;
}

}  // namespace tavds
