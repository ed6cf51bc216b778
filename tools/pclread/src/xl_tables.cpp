/*
 * Holds the PCL XL vocabulary as two 256-entry tables, built at compile time and indexed directly
 * by operator tag or attribute id. Value types are single bits in a mask, so an attribute can
 * accept several and the reader can test a value with one AND. TypeBit, FindOperator and
 * FindAttribute are the way in; 0 or a null pointer tells the reader that a byte has no entry. The
 * reader also compares some of these names as strings, so spelling here affects parsing as well as
 * output.
 */
#include "xl_tables.h"

#include <array>

namespace pclread::xl {
namespace {

// Packs the tags into 24 bits without gaps: scalars C0 to C5 take bits 0 to 5, arrays C8 to CD
// bits 6 to 11, pairs D0 to D5 bits 12 to 17, boxes E0 to E5 bits 18 to 23. CB, for instance,
// gives 11 - 8 + 6 = 9, and E3 gives 3 + 12 + 6 = 21. Other tags would collide with these bits, so
// callers must pass a valid one.
constexpr TypeMask Bit(std::uint8_t tag) {
  const int group = (tag >> 4) - 0xC;  // C: scalar, D: pair, E: box
  const int kind = tag & 0x0F;         // 0-5, arrays 8-13
  if (group == 0) return kind < 8 ? 1u << kind : 1u << (kind - 8 + 6);
  return 1u << (kind + 12 + (group - 1) * 6);
}

constexpr TypeMask kUByte = Bit(0xC0);
constexpr TypeMask kUInt16 = Bit(0xC1);
constexpr TypeMask kUInt32 = Bit(0xC2);
constexpr TypeMask kSInt16 = Bit(0xC3);
constexpr TypeMask kSInt32 = Bit(0xC4);
constexpr TypeMask kReal32 = Bit(0xC5);
constexpr TypeMask kNumber = kUByte | kUInt16 | kUInt32 | kSInt16 | kSInt32 | kReal32;
constexpr TypeMask kByteArray = Bit(0xC8);
// Byte or unsigned 16-bit elements.
constexpr TypeMask kTextArray = Bit(0xC8) | Bit(0xC9);
// Like kTextArray, but also takes signed 16-bit elements.
constexpr TypeMask kIntArray = Bit(0xC8) | Bit(0xC9) | Bit(0xCB);
constexpr TypeMask kRealArray = Bit(0xCD);
constexpr TypeMask kXY = Bit(0xD0) | Bit(0xD1) | Bit(0xD2) | Bit(0xD3) | Bit(0xD4) | Bit(0xD5);
constexpr TypeMask kUInt16XY = Bit(0xD1);
constexpr TypeMask kSInt16XY = Bit(0xD3);
constexpr TypeMask kBox = Bit(0xE0) | Bit(0xE1) | Bit(0xE2) | Bit(0xE3) | Bit(0xE4) | Bit(0xE5);

// Entries not set here keep a null name, which FindOperator reads as unknown. The data argument
// decides whether the reader waits for a data block: with kNone, a block after the operator is an
// error. Setting the same tag twice would silently keep the later entry.
constexpr std::array<Operator, 256> MakeOperators() {
  std::array<Operator, 256> t{};
  auto op = [&t](std::uint8_t tag, const char* name, Data data = Data::kNone) { t[tag] = {name, data}; };
  op(0x41, "BeginSession");
  op(0x42, "EndSession");
  op(0x43, "BeginPage");
  op(0x44, "EndPage");
  op(0x46, "VendorUnique");
  op(0x47, "Comment");
  op(0x48, "OpenDataSource");
  op(0x49, "CloseDataSource");
  op(0x4F, "BeginFontHeader");
  // With kAlways the reader refuses another value or operator until the data block has come.
  op(0x50, "ReadFontHeader", Data::kAlways);
  op(0x51, "EndFontHeader");
  op(0x52, "BeginChar");
  op(0x53, "ReadChar", Data::kAlways);
  op(0x54, "EndChar");
  op(0x55, "RemoveFont");
  op(0x56, "SetCharAttributes");
  op(0x5B, "BeginStream");
  op(0x5C, "ReadStream", Data::kAlways);
  op(0x5D, "EndStream");
  op(0x5E, "ExecStream");
  op(0x5F, "RemoveStream");
  op(0x60, "PopGS");
  op(0x61, "PushGS");
  op(0x62, "SetClipReplace");
  op(0x63, "SetBrushSource");
  op(0x64, "SetCharAngle");
  op(0x65, "SetCharScale");
  op(0x66, "SetCharShear");
  op(0x67, "SetClipIntersect");
  op(0x68, "SetClipRectangle");
  op(0x69, "SetClipToPage");
  op(0x6A, "SetColorSpace");
  op(0x6B, "SetCursor");
  op(0x6C, "SetCursorRel");
  op(0x6D, "SetHalftoneMethod");
  op(0x6E, "SetFillMode");
  op(0x6F, "SetFont");
  op(0x70, "SetLineDash");
  op(0x71, "SetLineCap");
  op(0x72, "SetLineJoin");
  op(0x73, "SetMiterLimit");
  op(0x74, "SetPageDefaultCTM");
  op(0x75, "SetPageOrigin");
  op(0x76, "SetPageRotation");
  op(0x77, "SetPageScale");
  op(0x78, "SetPaintTxMode");
  op(0x79, "SetPenSource");
  op(0x7A, "SetPenWidth");
  op(0x7B, "SetROP");
  op(0x7C, "SetSourceTxMode");
  op(0x7D, "SetCharBoldValue");
  op(0x7F, "SetClipMode");
  op(0x80, "SetPathToClip");
  op(0x81, "SetCharSubMode");
  op(0x84, "CloseSubPath");
  op(0x85, "NewPath");
  op(0x86, "PaintPath");
  op(0x91, "ArcPath");
  // The path operators marked kWithPoints take a data block only when NumberOfPoints is among
  // their attributes; otherwise they stand alone.
  op(0x93, "BezierPath", Data::kWithPoints);
  op(0x95, "BezierRelPath", Data::kWithPoints);
  op(0x96, "Chord");
  op(0x97, "ChordPath");
  op(0x98, "Ellipse");
  op(0x99, "EllipsePath");
  op(0x9B, "LinePath", Data::kWithPoints);
  op(0x9D, "LineRelPath", Data::kWithPoints);
  op(0x9E, "Pie");
  op(0x9F, "PiePath");
  op(0xA0, "Rectangle");
  op(0xA1, "RectanglePath");
  op(0xA2, "RoundRectangle");
  op(0xA3, "RoundRectanglePath");
  op(0xA8, "Text");
  op(0xA9, "TextPath");
  // XlReader::Image repeats the tags B0 to B2 as its own constants, so a change here must be made
  // there too.
  op(0xB0, "BeginImage");
  op(0xB1, "ReadImage", Data::kAlways);
  op(0xB2, "EndImage");
  op(0xB3, "BeginRastPattern");
  op(0xB4, "ReadRastPattern", Data::kAlways);
  op(0xB5, "EndRastPattern");
  op(0xB6, "BeginScan");
  op(0xB8, "EndScan");
  op(0xB9, "ScanLineRel");
  return t;
}

// The mask lists the value types that the reader accepts for the attribute; a value of another
// type stops the read. As with operators, an id left out keeps a null name and counts as unknown.
constexpr std::array<Attribute, 256> MakeAttributes() {
  std::array<Attribute, 256> t{};
  auto at = [&t](std::uint8_t id, const char* name, TypeMask types) { t[id] = {name, types}; };
  at(2, "PaletteDepth", kUByte);
  at(3, "ColorSpace", kUByte);
  at(4, "NullBrush", kUByte);
  at(5, "NullPen", kUByte);
  at(6, "PaletteData", kByteArray);
  at(8, "PatternSelectID", kSInt16);
  at(9, "GrayLevel", kUByte | kReal32);
  at(11, "RGBColor", kByteArray | kRealArray);
  at(12, "PatternOrigin", kSInt16XY);
  at(13, "NewDestinationSize", kUInt16XY);
  at(33, "DeviceMatrix", kByteArray);
  at(34, "DitherMatrixDataType", kUByte);
  at(35, "DitherOrigin", kSInt16XY);
  at(36, "MediaDestination", kUByte | kByteArray);
  at(37, "MediaSize", kUByte | kByteArray);
  at(38, "MediaSource", kUByte);
  at(39, "MediaType", kByteArray);
  at(40, "Orientation", kUByte);
  at(41, "PageAngle", kSInt16 | kReal32);
  at(42, "PageOrigin", kXY);
  at(43, "PageScale", kXY);
  at(44, "ROP3", kUByte);
  at(45, "TxMode", kUByte);
  // Takes a pair of unsigned 16-bit numbers or, through D5, a pair of reals.
  at(47, "CustomMediaSize", kUInt16XY | Bit(0xD5));
  at(48, "CustomMediaSizeUnits", kUByte);
  at(49, "PageCopies", kUInt16);
  at(50, "DitherMatrixSize", kUInt16XY);
  at(51, "DitherMatrixDepth", kUByte);
  at(52, "SimplexPageMode", kUByte);
  at(53, "DuplexPageMode", kUByte);
  at(54, "DuplexPageSide", kUByte);
  at(65, "ArcDirection", kUByte);
  at(66, "BoundingBox", kBox);
  at(67, "DashOffset", kNumber);
  at(68, "EllipseDimension", kXY);
  at(69, "EndPoint", kXY);
  at(70, "FillMode", kUByte);
  at(71, "LineCapStyle", kUByte);
  at(72, "LineJoinStyle", kUByte);
  at(73, "MiterLength", kNumber);
  at(74, "LineDashStyle", kIntArray);
  at(75, "PenWidth", kNumber);
  at(76, "Point", kXY);
  // ReadOperator looks for this name to decide whether a path operator has a data block.
  at(77, "NumberOfPoints", kUByte | kUInt16);
  at(78, "SolidLine", kUByte);
  at(79, "StartPoint", kXY);
  at(80, "PointType", kUByte);
  at(81, "ControlPoint1", kXY);
  at(82, "ControlPoint2", kXY);
  at(83, "ClipRegion", kUByte);
  at(84, "ClipMode", kUByte);
  at(98, "ColorDepth", kUByte);
  at(99, "BlockHeight", kUInt16);
  at(100, "ColorMapping", kUByte);
  at(101, "CompressMode", kUByte);
  at(102, "DestinationBox", kBox);
  at(103, "DestinationSize", kUInt16XY);
  at(104, "PatternPersistence", kUByte);
  at(105, "PatternDefineID", kSInt16);
  // The 16-bit limit on image sizes and lines matters to the reader: it adds StartLine and
  // BlockHeight in 32 bits, which cannot overflow while both stay at or below 65535.
  at(107, "SourceHeight", kUInt16);
  at(108, "SourceWidth", kUInt16);
  at(109, "StartLine", kUInt16);
  at(110, "PadBytesMultiple", kUByte);
  at(111, "BlockByteLength", kUInt32);
  // Unlike BlockByteLength, CharDataSize, FontHeaderLength and StreamDataLength, this is not used
  // by the reader as the length of a data block.
  at(115, "NumberOfScanLines", kUInt16);
  at(129, "CommentData", kTextArray);
  at(130, "DataOrg", kUByte);
  at(134, "Measure", kUByte);
  at(136, "SourceType", kUByte);
  at(137, "UnitsPerMeasure", kUInt16XY | Bit(0xD5));
  at(139, "StreamName", kTextArray);
  at(140, "StreamDataLength", kUInt32);
  at(143, "ErrorReport", kUByte);
  at(161, "CharAngle", kSInt16 | kReal32);
  at(162, "CharCode", kUByte | kUInt16);
  at(163, "CharDataSize", kUByte | kUInt16 | kUInt32);
  at(164, "CharScale", kXY);
  at(165, "CharShear", kXY);
  at(166, "CharSize", kNumber);
  at(167, "FontHeaderLength", kUInt16);
  at(168, "FontName", kTextArray);
  at(169, "FontFormat", kUByte);
  at(170, "SymbolSet", kUInt16);
  at(171, "TextData", kTextArray);
  at(172, "CharSubModeArray", kByteArray);
  at(173, "WritingMode", kUByte);
  at(175, "XSpacingData", kIntArray);
  at(176, "YSpacingData", kIntArray);
  at(177, "CharBoldValue", kReal32);
  return t;
}

constexpr std::array<Operator, 256> kOperators = MakeOperators();
constexpr std::array<Attribute, 256> kAttributes = MakeAttributes();

}  // namespace

// Guards Bit by letting through only the tags it can place. The reader uses a nonzero result to
// recognize a value, so C6, CE or D8 yields 0 and goes on to be tried as an operator.
TypeMask TypeBit(std::uint8_t tag) {
  const int kind = tag & 0x0F;
  switch (tag >> 4) {
    case 0xC:
      return kind <= 5 || (kind >= 8 && kind <= 13) ? Bit(tag) : 0;
    case 0xD:
    case 0xE:
      return kind <= 5 ? Bit(tag) : 0;
    default:
      return 0;
  }
}

// A tag of any value is a valid index, as the table has 256 entries. The pointer refers to static
// data and stays valid for the whole run.
const Operator* FindOperator(std::uint8_t tag) { return kOperators[tag].name ? &kOperators[tag] : nullptr; }

// The id is one byte wide; the reader rejects larger two-byte ids before calling.
const Attribute* FindAttribute(std::uint8_t id) { return kAttributes[id].name ? &kAttributes[id] : nullptr; }

}  // namespace pclread::xl
