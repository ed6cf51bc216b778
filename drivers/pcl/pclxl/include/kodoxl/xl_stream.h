#pragma once

// The PCL XL stream encoder of kodoxl (class 2.0, little-endian binding).
//
// Every element of a page goes through an XlStream: a byte buffer filled by the value writers
// (each writes its data type tag, then the value little-endian), the attribute and operator
// writers (checked against the codes the driver may emit), the stream header and one writer per
// operator the driver uses with its fixed attribute list. Full buffers are handed to the output
// channel (pclcommon/output.h): in the direct route the stream is also flushed after every
// operator; in the layout route (booklet or reverse order) only when full or when asked.
//
// An operator or attribute code outside the tables, or a flush the channel refuses, puts the stream
// into an error state: nothing more is written for the rest of its life. Writers return nothing;
// the entries that use the stream read errorState (or XlFlush's answer) and fail.
#include <cstddef>
#include <cstdint>

#include "pclcommon/output.h"

namespace kodoxl {

struct XlStream;
using XlFlushRoutine = void (*)(XlStream* stream);

struct XlStream {
  BYTE* buffer;
  int32_t bufferSize;
  int32_t length;      // bytes waiting in the buffer
  int64_t totalBytes;  // bytes appended since the stream was made (a long job passes 2 GB)
  int16_t errorState;  // 0, or one of the codes below
  int16_t errorCount;
  pcl::PclChannel channel;  // the printer, the route, and the direct route's buffer
  XlFlushRoutine flushRoutine;
  uintptr_t flushContext;
};

inline constexpr int16_t kXlBadOperator = -2;
inline constexpr int16_t kXlBadAttribute = -3;
inline constexpr int16_t kXlOutputRefused = -7;

// The size kodoxl's job start makes its stream with.
inline constexpr int32_t kXlStreamBufferSize = 4096;

// A stream with a buffer of `size` bytes (at least 4, the largest single value); null for a smaller
// size or when memory runs out. The channel is zeroed for the caller to fill.
XlStream* CreateXlStream(int32_t size);
void DestroyXlStream(XlStream* stream);

// Whether the driver may emit the code.
bool XlOperatorAllowed(BYTE code);
bool XlAttributeAllowed(BYTE id);

// The flush routine: the waiting bytes to the channel (the page files in the layout route, else the
// direct buffer); a refusal sets errorState to kXlOutputRefused and keeps the bytes.
void XlFlushStream(XlStream* stream);
// Flushes the waiting bytes through the stream's routine; true while the stream has no error.
BOOL XlFlush(XlStream* stream);

void XlWriteUByte(XlStream* stream, BYTE value);
void XlWriteUInt16(XlStream* stream, uint16_t value);
void XlWriteUInt32(XlStream* stream, uint32_t value);
void XlWriteSInt16(XlStream* stream, int16_t value);
void XlWriteReal32(XlStream* stream, float value);
void XlWriteUInt16XY(XlStream* stream, uint16_t x, uint16_t y);
void XlWriteSInt16XY(XlStream* stream, int16_t x, int16_t y);
void XlWriteReal32XY(XlStream* stream, float x, float y);
void XlWriteSInt16Box(XlStream* stream, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void XlWriteUByteArray(XlStream* stream, const BYTE* bytes, uint16_t count);
void XlWriteUInt16Array(XlStream* stream, const uint16_t* values, uint16_t count);
void XlWriteSInt16Array(XlStream* stream, const int16_t* values, uint16_t count);
// A ubyte_array of the low bytes of 16-bit values.
void XlWriteUByteArrayFromWide(XlStream* stream, const WCHAR* values, uint16_t count);
void XlWriteDataLength(XlStream* stream, uint32_t length);
// The data length element followed by the data.
void XlWriteEmbeddedData(XlStream* stream, const void* bytes, uint32_t length);
// Bytes without a tag: PJL text and the universal exit around the stream.
void XlWriteRaw(XlStream* stream, const void* bytes, uint32_t count);

void XlWriteAttribute(XlStream* stream, BYTE id);
void XlWriteOperator(XlStream* stream, BYTE code);

// ") HP-PCL XL;2;0;Comment " and a short description, ended by a line feed.
void XlWriteStreamHeader(XlStream* stream);

// The operators the driver emits, each with its attributes in a fixed order.
void XlBeginFontHeader(XlStream* stream, const BYTE* name, uint16_t count);
void XlBeginImage(XlStream* stream, BYTE colorMapping, BYTE colorDepth, uint16_t sourceWidth, uint16_t sourceHeight,
                  uint16_t destinationWidth, uint16_t destinationHeight);
void XlBeginPage(XlStream* stream, BYTE orientation, BYTE mediaSize, BYTE mediaSource);
// Custom size in millimetres.
void XlBeginPageCustom(XlStream* stream, BYTE orientation, uint16_t width, uint16_t height, BYTE mediaSource);
void XlBeginRastPattern(XlStream* stream, BYTE colorMapping, BYTE colorDepth, uint16_t sourceWidth,
                        uint16_t sourceHeight, uint16_t destinationWidth, uint16_t destinationHeight,
                        int16_t patternId);
void XlLineRelPath(XlStream* stream, uint16_t pointCount, BYTE pointType);
void XlReadChar(XlStream* stream, uint16_t charCode, uint32_t dataSize);
void XlReadFontHeader(XlStream* stream, uint16_t length);
void XlReadImage(XlStream* stream, uint16_t blockHeight, BYTE compression, BYTE padMultiple, uint32_t byteLength);
void XlReadRastPattern(XlStream* stream, uint16_t blockHeight, uint32_t byteLength);
void XlSetBrushNull(XlStream* stream);
void XlSetCharShear(XlStream* stream, float x, float y);
void XlSetClipRectangle(XlStream* stream, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void XlSetColorSpaceGray(XlStream* stream);
void XlSetColorSpacePalette(XlStream* stream, const BYTE* palette, uint16_t count);
void XlSetFont(XlStream* stream, const BYTE* name, uint16_t count, float size, uint16_t symbolSet);
void XlSetROP(XlStream* stream, BYTE rop);
void XlText(XlStream* stream, const uint16_t* characters, uint16_t count, const int16_t* xSpacing, uint16_t xCount,
            const int16_t* ySpacing, uint16_t yCount);
void XlSetCharBoldValue(XlStream* stream, float value);

}  // namespace kodoxl
