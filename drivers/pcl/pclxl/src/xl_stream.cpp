// The stream record, its flush and the value, attribute and operator writers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "kodoxl/xl_stream.h"
#include "pclcommon/layout_spool.h"
#include "xl_tags.h"

namespace kodoxl {
namespace {

// An inclusive span of one-byte codes; a single code has first equal to last.
struct CodeRange {
  BYTE first, last;
};

constexpr CodeRange kOperatorRanges[] = {{0x41, 0x44}, {0x46, 0x4C}, {0x4F, 0x56}, {0x5B, 0x82}, {0x84, 0x86},
                                         {0x91, 0x91}, {0x93, 0x93}, {0x95, 0x99}, {0x9B, 0x9B}, {0x9D, 0xA3},
                                         {0xA8, 0xAA}, {0xB0, 0xB6}, {0xB8, 0xB9}, {0xBF, 0xBF}};
constexpr CodeRange kAttributeRanges[] = {{0x01, 0x1C}, {0x21, 0x2D}, {0x2F, 0x36}, {0x41, 0x54},
                                          {0x61, 0x69}, {0x6B, 0x73}, {0x81, 0x82}, {0x86, 0x86},
                                          {0x88, 0x8C}, {0x8F, 0x8F}, {0x91, 0xAD}, {0xAF, 0xB1}};

// 256 entries: the code itself where it may be emitted, else 0.
template <std::size_t N>
constexpr std::array<BYTE, 256> CodeTable(const CodeRange (&ranges)[N]) {
  std::array<BYTE, 256> table{};
  // Code 0 is in no range, so a zero entry can only mean "not allowed". For 0x41 to 0x44 the
  // entries 0x41, 0x42, 0x43 and 0x44 hold their own index and entry 0x45 stays 0. The loop
  // variable is an int, so a range ending at 0xFF would still end the loop.
  for (const CodeRange& range : ranges)
    for (int code = range.first; code <= range.last; ++code) table[code] = static_cast<BYTE>(code);
  return table;
}

constexpr std::array<BYTE, 256> kOperatorTable = CodeTable(kOperatorRanges);
constexpr std::array<BYTE, 256> kAttributeTable = CodeTable(kAttributeRanges);

// Goes through the routine stored in the record, not straight to XlFlushStream. The length is
// cleared here as well, so a routine that doesn't reset it still leaves an empty buffer. After an
// error the unsent bytes stay in place.
void Flush(XlStream* stream) {
  stream->flushRoutine(stream);
  if (stream->errorState == 0) stream->length = 0;
}

// Makes room for a piece of `size` bytes; false when the stream is (or became) in error.
bool Room(XlStream* stream, int32_t size) {
  // The error is sticky: once errorState is set, each later write is dropped here, so callers can
  // write a whole sequence and test the state once at its end. A null stream is turned away here
  // too.
  if (stream == nullptr || stream->errorState != 0) return false;
  // A flush happens only when the piece doesn't fit. With a buffer of 16 and a length of 14, a
  // 2-byte piece still goes in, while a 4-byte one flushes first.
  if (stream->bufferSize - stream->length < size) Flush(stream);
  return stream->errorState == 0;
}

// Does no checking of its own: the caller must have had true from Room for at least this size.
// length counts what waits in the buffer, while totalBytes keeps growing across flushes.
void Append(XlStream* stream, const void* bytes, int32_t size) {
  std::memcpy(stream->buffer + stream->length, bytes, static_cast<std::size_t>(size));
  stream->length += size;
  stream->totalBytes += size;
}

void PutByte(XlStream* stream, BYTE value) {
  if (Room(stream, 1)) Append(stream, &value, 1);
}

// A little-endian payload of 2 or 4 bytes, kept whole in the buffer.
void PutLittle(XlStream* stream, uint32_t value, int32_t size) {
  if (!Room(stream, size)) return;
  BYTE bytes[4];
  // The shift fixes the byte order whatever the host's is: 0x1234 with size 2 gives 0x34, then
  // 0x12.
  for (int32_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
  Append(stream, bytes, size);
}

void PutUInt16(XlStream* stream, uint16_t value) { PutLittle(stream, value, 2); }
void PutUInt32(XlStream* stream, uint32_t value) { PutLittle(stream, value, 4); }
// The float's bits are sent unchanged, so 1.0f, which is 0x3F800000, goes out as 00 00 80 3F.
void PutReal32(XlStream* stream, float value) { PutLittle(stream, std::bit_cast<uint32_t>(value), 4); }

void PutBytes(XlStream* stream, const BYTE* bytes, uint32_t count) {
  // Unlike the numbers, a byte block may be split over several buffers. Room is asked for one
  // byte, and the piece then takes whatever space is left: 25 bytes with 10 free go out as 10,
  // then the rest after a flush. An error midway drops the remainder.
  while (count > 0) {
    if (!Room(stream, 1)) return;
    const auto piece =
        static_cast<int32_t>(std::min<uint32_t>(count, static_cast<uint32_t>(stream->bufferSize - stream->length)));
    Append(stream, bytes, piece);
    bytes += piece;
    count -= static_cast<uint32_t>(piece);
  }
}

// The array tag, then the count as a uint16 element.
void PutArrayHead(XlStream* stream, BYTE tag, uint16_t count) {
  PutByte(stream, tag);
  PutByte(stream, kTagUInt16);
  PutUInt16(stream, count);
}

// In this route output goes to the layout spool instead of the printer, and XlWriteOperator
// doesn't flush after each operator.
bool InLayoutRoute(const XlStream* stream) {
  return stream->channel.bookletPrint != 0 || stream->channel.reverseOrder != 0;
}

}  // namespace

bool XlOperatorAllowed(BYTE code) { return kOperatorTable[code] != 0; }
bool XlAttributeAllowed(BYTE id) { return kAttributeTable[id] != 0; }

XlStream* CreateXlStream(int32_t size) {
  // The largest piece PutLittle keeps whole is 4 bytes; in a smaller buffer it could not fit even
  // after a flush.
  if (size < 4) return nullptr;
  auto* stream = new (std::nothrow) XlStream{};
  if (stream == nullptr) return nullptr;
  stream->buffer = new (std::nothrow) BYTE[static_cast<std::size_t>(size)];
  // The record is freed when its buffer can't be had, so the caller gets either a complete stream
  // or null.
  if (stream->buffer == nullptr) {
    delete stream;
    return nullptr;
  }
  stream->bufferSize = size;
  stream->flushRoutine = XlFlushStream;
  return stream;
}

// Bytes still waiting are discarded, not sent, so XlFlush has to come first if they matter.
void DestroyXlStream(XlStream* stream) {
  if (stream == nullptr) return;
  delete[] stream->buffer;
  delete stream;
}

void XlFlushStream(XlStream* stream) {
  // An empty buffer makes no call to the output, so flushing twice in a row is harmless.
  if (stream == nullptr || stream->length == 0) return;
  bool sent;
  if (InLayoutRoute(stream)) {
    sent = pcl::LayoutSpoolWrite(&stream->channel, stream->channel.layoutOp, stream->buffer,
                                 static_cast<DWORD>(stream->length)) != FALSE;
  } else {
    sent = pcl::BufferedWrite(stream->channel.output, stream->channel.printer, stream->buffer,
                              static_cast<DWORD>(stream->length), nullptr) != FALSE;
  }
  // A refused write keeps length as it was and sets the error that makes Room reject all further
  // output.
  if (!sent) {
    ++stream->errorCount;
    stream->errorState = kXlOutputRefused;
    return;
  }
  stream->length = 0;
}

// Reports the stream's state, not just this flush: FALSE also comes back for an error set by an
// earlier write, in which case nothing is sent.
BOOL XlFlush(XlStream* stream) {
  if (stream == nullptr) return FALSE;
  if (stream->errorState == 0 && stream->length > 0) Flush(stream);
  return stream->errorState == 0 ? TRUE : FALSE;
}

void XlWriteUByte(XlStream* stream, BYTE value) {
  PutByte(stream, kTagUByte);
  PutByte(stream, value);
}

void XlWriteUInt16(XlStream* stream, uint16_t value) {
  PutByte(stream, kTagUInt16);
  PutUInt16(stream, value);
}

void XlWriteUInt32(XlStream* stream, uint32_t value) {
  PutByte(stream, kTagUInt32);
  PutUInt32(stream, value);
}

void XlWriteSInt16(XlStream* stream, int16_t value) {
  PutByte(stream, kTagSInt16);
  PutUInt16(stream, static_cast<uint16_t>(value));
}

void XlWriteReal32(XlStream* stream, float value) {
  PutByte(stream, kTagReal32);
  PutReal32(stream, value);
}

void XlWriteUInt16XY(XlStream* stream, uint16_t x, uint16_t y) {
  PutByte(stream, kTagUInt16XY);
  PutUInt16(stream, x);
  PutUInt16(stream, y);
}

void XlWriteSInt16XY(XlStream* stream, int16_t x, int16_t y) {
  PutByte(stream, kTagSInt16XY);
  PutUInt16(stream, static_cast<uint16_t>(x));
  PutUInt16(stream, static_cast<uint16_t>(y));
}

void XlWriteReal32XY(XlStream* stream, float x, float y) {
  PutByte(stream, kTagReal32XY);
  PutReal32(stream, x);
  PutReal32(stream, y);
}

void XlWriteSInt16Box(XlStream* stream, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  PutByte(stream, kTagSInt16Box);
  for (const int16_t value : {x1, y1, x2, y2}) PutUInt16(stream, static_cast<uint16_t>(value));
}

// With null bytes the head still goes out with its count, and no elements follow it.
void XlWriteUByteArray(XlStream* stream, const BYTE* bytes, uint16_t count) {
  PutArrayHead(stream, kTagUByteArray, count);
  if (bytes != nullptr) PutBytes(stream, bytes, count);
}

void XlWriteUInt16Array(XlStream* stream, const uint16_t* values, uint16_t count) {
  PutArrayHead(stream, kTagUInt16Array, count);
  for (uint16_t i = 0; values != nullptr && i < count; ++i) PutUInt16(stream, values[i]);
}

void XlWriteSInt16Array(XlStream* stream, const int16_t* values, uint16_t count) {
  PutArrayHead(stream, kTagSInt16Array, count);
  for (uint16_t i = 0; values != nullptr && i < count; ++i) PutUInt16(stream, static_cast<uint16_t>(values[i]));
}

// Keeps the low byte of each wide character, so 0x0141 is written as 0x41. The count is in
// characters and equals the bytes written.
void XlWriteUByteArrayFromWide(XlStream* stream, const WCHAR* values, uint16_t count) {
  PutArrayHead(stream, kTagUByteArray, count);
  for (uint16_t i = 0; values != nullptr && i < count; ++i) PutByte(stream, static_cast<BYTE>(values[i] & 0xFF));
}

void XlWriteDataLength(XlStream* stream, uint32_t length) {
  PutByte(stream, kTagDataLength);
  PutUInt32(stream, length);
}

// The length is a uint32 and not limited to 65535 as in the arrays. With null bytes only the
// length is written, and the data can follow through XlWriteRaw.
void XlWriteEmbeddedData(XlStream* stream, const void* bytes, uint32_t length) {
  XlWriteDataLength(stream, length);
  if (bytes != nullptr) PutBytes(stream, static_cast<const BYTE*>(bytes), length);
}

void XlWriteRaw(XlStream* stream, const void* bytes, uint32_t count) {
  if (bytes != nullptr) PutBytes(stream, static_cast<const BYTE*>(bytes), count);
}

// Comes after its value, since in PCL XL an attribute id names the value before it. An id outside
// the table writes nothing and puts the stream in error, so the rest of the output stops as well.
void XlWriteAttribute(XlStream* stream, BYTE id) {
  if (stream == nullptr || stream->errorState != 0) return;
  if (!XlAttributeAllowed(id)) {
    ++stream->errorCount;
    stream->errorState = kXlBadAttribute;
    return;
  }
  PutByte(stream, kTagAttribute);
  PutByte(stream, id);
}

// Closes a group of values and attributes, which must already be written. A code outside the table
// sets the error just as a bad attribute id does.
void XlWriteOperator(XlStream* stream, BYTE code) {
  if (stream == nullptr || stream->errorState != 0) return;
  if (!XlOperatorAllowed(code)) {
    ++stream->errorCount;
    stream->errorState = kXlBadOperator;
    return;
  }
  PutByte(stream, code);
  // Outside the layout route each operator is sent on at once, together with the attributes before
  // it. In the layout route the bytes gather until the buffer is full or XlFlush is called.
  if (!InLayoutRoute(stream) && stream->errorState == 0) Flush(stream);
}

void XlWriteStreamHeader(XlStream* stream) {
  // The leading ")" announces little-endian binary data, which is the order PutLittle writes; the
  // two have to change together.
  static constexpr char kHeader[] = ") HP-PCL XL;2;0;Comment PCL XL class 2.0 printer driver\n";
  // The terminating zero of the literal is left out of the count.
  XlWriteRaw(stream, kHeader, sizeof kHeader - 1);
}

}  // namespace kodoxl
