// The page writer's TIFF directory and its three codings.
// JBIG-KIT's header has no C++ linkage block of its own.
extern "C" {
#include <jbig.h>
}

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "fax_codes.h"
#include "fax_state.h"
#include "leafwright/fax_page_writer.h"

namespace leafwright {

namespace {

constexpr std::uint16_t kTagNewSubfileType = 254;
constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagCompression = 259;
constexpr std::uint16_t kTagPhotometric = 262;
constexpr std::uint16_t kTagFillOrder = 266;
constexpr std::uint16_t kTagStripOffsets = 273;
constexpr std::uint16_t kTagOrientation = 274;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagRowsPerStrip = 278;
constexpr std::uint16_t kTagStripByteCounts = 279;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;
constexpr std::uint16_t kTagT4Options = 292;
constexpr std::uint16_t kTagT6Options = 293;
constexpr std::uint16_t kTagResolutionUnit = 296;
constexpr std::uint16_t kTagPageNumber = 297;

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeRational = 5;

// An entry is a two-byte tag, a two-byte type, a four-byte count and a four-byte value field,
// which is the layout PutEntry writes and LinkExistingPages reads.
constexpr std::size_t kEntryBytes = 12;
// Zero-based place of the StripByteCounts entry in PageDirectory. An entry added or removed ahead
// of it there must change this number too, or the final byte count is patched into the wrong
// entry.
constexpr std::size_t kStripByteCountsIndex = 11;
// The largest directory the walk reads back (a TIFF directory has at most 65535 entries).
constexpr std::size_t kMaxEntries = 65535;

constexpr unsigned long kJbigStripeRows = 128;
constexpr int kJbigMaxAtMove = 8;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void SetU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
void SetU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A single SHORT goes into the first two bytes of the value field and is padded with zeros.
// Anything else fills the four bytes, either as the value itself or, for the resolutions, as the
// offset where it is stored.
void PutEntry(std::vector<std::uint8_t>& out, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
              std::uint32_t value) {
  PutU16(out, tag);
  PutU16(out, type);
  PutU32(out, count);
  if (type == kTypeShort && count == 1) {
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, 0);
  } else {
    PutU32(out, value);
  }
}

// A seek that succeeds but lands elsewhere counts as a failure, so nothing is read or patched at
// the wrong offset.
bool SeekTo(FaxFile& file, std::uint64_t position) {
  const auto reached = file.Seek(static_cast<std::int64_t>(position), 0);
  return reached && *reached == position;
}

// Walks the directories of the file, counts this page into each one's page total and links the
// last one to `size`, where the new directory goes. The page number p of the new page; nullopt
// when the file is not a little-endian TIFF or cannot be read or written back. The walk ends at
// an offset outside the file or one already visited.
std::optional<std::uint32_t> LinkExistingPages(FaxFile& file, std::uint64_t size) {
  std::array<std::uint8_t, 8> header{};
  if (!SeekTo(file, 0) || !file.Read(header)) return std::nullopt;
  if (header[0] != 'I' || header[1] != 'I' || GetU16(&header[2]) != 42) return std::nullopt;
  // Stands when no directory has a page number entry, as in a new file, where the new page becomes
  // page 1 of 1.
  std::uint32_t pages = 1;
  std::set<std::uint64_t> visited;
  std::uint64_t position = GetU32(&header[4]);
  std::vector<std::uint8_t> block;
  // Offsets below 8 would point into the header, and the two-byte entry count has to fit in the
  // file. Once the last directory is linked to `size`, the next position fails the second test and
  // the walk ends.
  while (position >= 8 && position + 2 <= size && visited.insert(position).second) {
    std::array<std::uint8_t, 2> count{};
    if (!SeekTo(file, position) || !file.Read(count)) return std::nullopt;
    const std::size_t entries = GetU16(count.data());
    const std::uint64_t blockBytes = entries * kEntryBytes + 4;
    if (entries > kMaxEntries || position + 2 + blockBytes > size) break;
    block.assign(static_cast<std::size_t>(blockBytes), 0);
    if (!file.Read(block)) return std::nullopt;
    for (std::size_t i = 0; i < entries; ++i) {
      std::uint8_t* entry = block.data() + i * kEntryBytes;
      // Two SHORTs fit in the value field itself: the page's number at byte 8 and the total at
      // byte 10. In a file of two pages each total goes from 2 to 3, and the new page is page 3.
      if (GetU16(entry) == kTagPageNumber && GetU16(entry + 2) == kTypeShort && GetU32(entry + 4) == 2) {
        const auto total = static_cast<std::uint16_t>(GetU16(entry + 10) + 1);
        SetU16(entry + 10, total);
        pages = total;
      }
    }
    std::uint8_t* next = block.data() + entries * kEntryBytes;
    std::uint64_t nextPosition = GetU32(next);
    // A zero offset after the entries marks the last directory, so this is the one that gets the
    // link to the new page.
    if (nextPosition == 0) {
      SetU32(next, static_cast<std::uint32_t>(size));
      nextPosition = size;
    }
    // The block goes back over the bytes it was read from with its length unchanged, so no offset
    // in the file moves. The seek is needed because the read left the position behind the block.
    if (!SeekTo(file, position + 2) || !file.Write(block)) return std::nullopt;
    position = nextPosition;
  }
  return pages;
}

// The directory of the new page at `position`; its strip follows it directly.
std::vector<std::uint8_t> PageDirectory(std::uint64_t position, std::uint32_t width, std::uint32_t height, int mode,
                                        std::uint32_t resolution, std::uint32_t page) {
  const bool jbig = mode == kFaxCodingJbig;
  // The JBIG directory lacks the T4Options or T6Options entry, hence one entry fewer. The count
  // has to match the PutEntry calls below, since the offsets that follow are worked out from it.
  const std::uint16_t entryCount = jbig ? 16 : 17;
  const auto entriesStart = static_cast<std::uint32_t>(position + 2);
  // The entries are followed by the four-byte link, two eight-byte rationals and then the strip.
  // With `position` 8 and 17 entries, the entries start at 10, the resolutions at 10 + 204 + 4 =
  // 218 and the strip at 234.
  const std::uint32_t resolutions = entriesStart + entryCount * kEntryBytes + 4;
  const std::uint32_t strip = resolutions + 16;
  std::vector<std::uint8_t> out;
  PutU16(out, entryCount);
  // TIFF wants the entries in ascending tag order, so a new one has to go in at its sorted place.
  PutEntry(out, kTagNewSubfileType, kTypeLong, 1, 2);
  PutEntry(out, kTagImageWidth, kTypeLong, 1, width);
  PutEntry(out, kTagImageLength, kTypeLong, 1, height);
  PutEntry(out, kTagBitsPerSample, kTypeShort, 1, 1);
  PutEntry(out, kTagCompression, kTypeShort, 1, jbig ? 9 : mode == kFaxCodingMmr ? 4 : 3);
  // Zero means white here, which agrees with the 1 = black rows that BlackIsOne hands to the
  // coders.
  PutEntry(out, kTagPhotometric, kTypeShort, 1, 0);
  PutEntry(out, kTagFillOrder, kTypeShort, 1, 2);
  PutEntry(out, kTagStripOffsets, kTypeLong, 1, strip);
  PutEntry(out, kTagOrientation, kTypeShort, 1, 1);
  PutEntry(out, kTagSamplesPerPixel, kTypeShort, 1, 1);
  PutEntry(out, kTagRowsPerStrip, kTypeLong, 1, height);
  // The length is unknown until the page is coded. EndFaxPage or FinishJbig overwrites this zero.
  PutEntry(out, kTagStripByteCounts, kTypeLong, 1, 0);
  PutEntry(out, kTagXResolution, kTypeRational, 1, resolutions);
  PutEntry(out, kTagYResolution, kTypeRational, 1, resolutions + 8);
  if (!jbig)
    PutEntry(out, mode == kFaxCodingMmr ? kTagT6Options : kTagT4Options, kTypeLong, 1, mode == kFaxCodingMmr ? 0 : 4);
  PutEntry(out, kTagResolutionUnit, kTypeShort, 1, 2);
  PutU16(out, kTagPageNumber);
  PutU16(out, kTypeShort);
  PutU32(out, 2);
  // The stored page number counts from zero while the total beside it counts from one, so page 3
  // is written as 2 and 3.
  PutU16(out, static_cast<std::uint16_t>(page - 1));
  PutU16(out, static_cast<std::uint16_t>(page));
  // No directory follows yet. The next BeginFaxPage on the same file replaces this zero with its
  // own directory's offset.
  PutU32(out, 0);
  for (int i = 0; i < 2; ++i) {
    PutU32(out, resolution);
    PutU32(out, 1);
  }
  return out;
}

}  // namespace

namespace fax {

// One state serves the whole process, so only one page can be open at a time.
WriterState& State() {
  static WriterState state;
  return state;
}

void ClearState() { State() = WriterState{}; }

}  // namespace fax

using fax::State;

// Starts a page at the end of the file, writing its directory before any row is coded. The state
// becomes active only after all writes have succeeded, so a failed start leaves EncodeFaxRows and
// EndFaxPage refusing to run. `file` is kept by pointer and has to stay alive until EndFaxPage
// returns.
bool BeginFaxPage(std::uint32_t width, std::uint32_t height, std::uint8_t whiteByte, int mode, std::uint32_t resolution,
                  FaxFile& file) {
  fax::ClearState();
  auto& state = State();
  if (mode < kFaxCodingMh || mode > kFaxCodingJbig || width == 0 || height == 0 || width > kMaxFaxSide ||
      height > kMaxFaxSide) {
    fax::SetLastError(kFaxErrorBadPage);
    return false;
  }
  auto size = file.Seek(0, 2);
  if (!size) return fax::Fail(kFaxErrorIo);
  // An empty file first gets the eight-byte TIFF header, whose directory offset of 8 points right
  // behind it, where the first page's directory is about to go.
  if (*size == 0) {
    std::vector<std::uint8_t> header = {'I', 'I'};
    PutU16(header, 42);
    PutU32(header, 8);
    if (!file.Write(header)) return fax::Fail(kFaxErrorIo);
    size = 8;
  }
  // Directory offsets are 32 bits wide. The limit leaves room above `size` for the directory and
  // the start of the strip without wrapping.
  if (*size > 0xFFFF0000u) return fax::Fail(kFaxErrorBadPage);
  const auto page = LinkExistingPages(file, *size);
  if (!page) return fax::Fail(kFaxErrorIo);
  const auto directory = PageDirectory(*size, width, height, mode, resolution, *page);
  if (!SeekTo(file, *size) || !file.Write(directory)) return fax::Fail(kFaxErrorIo);
  state.active = true;
  state.mode = mode;
  state.width = width;
  state.height = height;
  state.whiteByte = whiteByte;
  state.file = &file;
  state.entriesStart = *size + 2;
  // Rows for the coders are packed to whole bytes: a width of 1728 takes 216 bytes and 1730 takes
  // 217. The caller's rows are FaxRowBytes apart instead.
  state.lineBytes = (std::size_t{width} + 7) / 8;
  // All zeros is a white row, the imaginary line above the page that the first MMR row is coded
  // against.
  state.reference.assign(state.lineBytes, 0);
  state.line.assign(state.lineBytes, 0);
  if (mode == kFaxCodingJbig) {
    state.jbigPage.assign(state.lineBytes * height, 0);
  } else {
    state.bits.emplace([&file](std::span<const std::uint8_t> bytes) { return file.Write(bytes); });
  }
  return true;
}

namespace {

// The row in `source` as the coders take it: 1 = black, padding bits 0.
void BlackIsOne(const std::uint8_t* source, fax::WriterState& state, std::uint8_t* line) {
  // The XOR turns white pixels to 0 for either polarity: with a white byte of 0xFF the bits are
  // inverted, with 0x00 they stay as they are.
  for (std::size_t i = 0; i < state.lineBytes; ++i) line[i] = source[i] ^ state.whiteByte;
  // Keeps just the pixels inside the width in the last byte. For a width of 1730 `rest` is 2, and
  // 0xFF00 >> 2 cut to a byte is 0xC0, the top two bits.
  if (const unsigned rest = state.width & 7; rest != 0)
    line[state.lineBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> rest);
}

// Takes one row in 1 = black form. MH codes it on its own, MMR codes it against the row above, and
// JBIG just stores it because FinishJbig codes the page as a whole. Callers check that `rowsDone`
// is below `height` first, since the JBIG copy would otherwise run past the page buffer.
void CodeLine(fax::WriterState& state, const std::uint8_t* line) {
  if (state.mode == kFaxCodingJbig) {
    std::memcpy(state.jbigPage.data() + std::size_t{state.rowsDone} * state.lineBytes, line, state.lineBytes);
  } else if (state.mode == kFaxCodingMh) {
    fax::PutMhRow(*state.bits, line, state.width);
  } else {
    fax::PutMmrRow(*state.bits, line, state.reference.data(), state.width);
    std::memcpy(state.reference.data(), line, state.lineBytes);
  }
  ++state.rowsDone;
}

// The encoder calls this for each piece of output and takes no result back, so a failed write is
// remembered in `jbigFailed` and later pieces are dropped.
void JbigOut(unsigned char* start, std::size_t length, void* context) {
  auto& state = *static_cast<fax::WriterState*>(context);
  if (!state.jbigFailed && !state.file->Write({start, length})) state.jbigFailed = true;
}

bool FinishJbig(fax::WriterState& state) {
  unsigned char* planes[1] = {state.jbigPage.data()};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, state.width, state.height, 1, planes, JbigOut, &state);
  jbg_enc_options(&encoder, 0, 0, kJbigStripeRows, kJbigMaxAtMove, 0);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  // Released only after the encoder is freed, because `planes` points into this buffer.
  state.jbigPage = {};
  if (state.jbigFailed) return false;
  auto end = state.file->Seek(0, 2);
  if (!end) return false;
  // TIFF directories start on even offsets, and the next page's directory goes at the end of the
  // file. The padding byte is counted in the strip, so 1001 coded bytes are recorded as 1002.
  if (*end % 2 != 0) {
    const std::uint8_t zero = 0;
    if (!state.file->Write({&zero, 1})) return false;
    ++*end;
  }
  // 212 is the distance from the first entry to the strip in a JBIG directory: 16 entries of 12
  // bytes, the 4-byte link and 16 bytes of resolutions. It has to follow any change to
  // PageDirectory.
  const std::uint64_t stripBytes = *end - state.entriesStart - 212;
  if (stripBytes > 0xFFFFFFFFu) return false;
  std::array<std::uint8_t, 4> count{};
  SetU32(count.data(), static_cast<std::uint32_t>(stripBytes));
  // The value field begins 8 bytes into the entry, behind tag, type and count, so the patch lands
  // 11 * 12 + 8 = 140 bytes after the first entry.
  return SeekTo(*state.file, state.entriesStart + kStripByteCountsIndex * kEntryBytes + 8) && state.file->Write(count);
}

}  // namespace

// Can be called repeatedly, each block continuing below the one before. Rows beyond the page
// height are ignored without an error, while a buffer too short for `rowCount` rows is refused
// before anything is coded.
bool EncodeFaxRows(std::span<const std::uint8_t> pixels, std::uint32_t rowCount) {
  auto& state = State();
  if (!state.active) return fax::Fail(kFaxErrorBadPage);
  const std::size_t rowBytes = FaxRowBytes(state.width);
  if (pixels.size() / rowBytes < rowCount) return fax::Fail(kFaxErrorBadPage);
  // The block holds its rows bottom first: its last row is the top one.
  for (std::uint32_t i = rowCount; i-- > 0 && state.rowsDone < state.height;) {
    BlackIsOne(pixels.data() + std::size_t{i} * rowBytes, state, state.line.data());
    CodeLine(state, state.line.data());
  }
  // `bits` is empty for a JBIG page, whose rows have only been stored so far. For the others, a
  // failed write shows up here after the block.
  if (state.bits && state.bits->Failed()) return fax::Fail(kFaxErrorIo);
  return true;
}

// Fills rows that were never delivered with white, finishes the coding and patches the strip
// length into the directory. The page stops being active before the finishing steps, so a second
// call fails even when the first one did.
bool EndFaxPage() {
  auto& state = State();
  if (!state.active) return fax::Fail(kFaxErrorBadPage);
  // Zero is already white in the coders' form, so these rows go to CodeLine without passing
  // through BlackIsOne.
  std::fill(state.line.begin(), state.line.end(), 0);
  while (state.rowsDone < state.height) CodeLine(state, state.line.data());
  state.active = false;
  if (state.mode == kFaxCodingJbig) return FinishJbig(state) || fax::Fail(kFaxErrorIo);
  if (state.mode == kFaxCodingMh) {
    fax::PutMhEnd(*state.bits);
  } else {
    fax::PutMmrEnd(*state.bits);
  }
  if (!state.bits->Finish()) return fax::Fail(kFaxErrorIo);
  // The bit writer counts two-byte units, so the strip length is even and needs no padding byte as
  // in FinishJbig.
  const std::uint64_t stripBytes = 2 * state.bits->WordsWritten();
  if (stripBytes > 0xFFFFFFFFu) return fax::Fail(kFaxErrorIo);
  std::array<std::uint8_t, 4> count{};
  SetU32(count.data(), static_cast<std::uint32_t>(stripBytes));
  if (!SeekTo(*state.file, state.entriesStart + kStripByteCountsIndex * kEntryBytes + 8) || !state.file->Write(count))
    return fax::Fail(kFaxErrorIo);
  return true;
}

}  // namespace leafwright
