/*
 * Moves single drawing objects between memory and the template's byte layout. LoadCommon and
 * StoreCommon handle the shared fields in a fixed order with no field names, so the two must
 * change together; CDrawRect puts its shape and freehand points in front. Loading also converts
 * older formats to the present units and reduces colours to black and white, except for the line
 * colour of text boxes. Picture bytes pass through a sink when read and a source when written, and
 * the common fields keep a path and a length.
 */
#include "leafwright/draw_obj.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "leafwright/colour_names.h"
#include "leafwright/resources.h"

namespace leafwright {

namespace {

constexpr std::uint32_t kBlack = 0;

std::int32_t Saturate(double value) {
  // Limited first because converting an out-of-range double to an integer is undefined.
  const double limited = std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::int32_t>(limited);  // truncates toward zero
}

// Old files used a coarser unit: 2.1 of today's per stored unit.
std::int32_t FromFormat2(std::int32_t value) { return Saturate(static_cast<double>(value) * 2.1); }

// Sixteen bytes, in the order WritePen puts them; a change to one needs the same in the other.
PenRecord ReadPen(ArchiveReader& in) {
  PenRecord pen;
  pen.style = in.U32();
  pen.widthX = in.I32();
  pen.widthY = in.I32();
  pen.colour = in.U32();
  return pen;
}

void WritePen(ArchiveWriter& out, const PenRecord& pen) {
  out.U32(pen.style);
  out.I32(pen.widthX);
  out.I32(pen.widthY);
  out.U32(pen.colour);
}

BrushRecord ReadBrush(ArchiveReader& in) {
  BrushRecord brush;
  brush.style = in.U32();
  brush.colour = in.U32();
  brush.hatch = in.I32();
  return brush;
}

void WriteBrush(ArchiveWriter& out, const BrushRecord& brush) {
  out.U32(brush.style);
  out.U32(brush.colour);
  out.I32(brush.hatch);
}

FontRecord ReadFont(ArchiveReader& in) {
  FontRecord font;
  font.height = in.I32();
  font.width = in.I32();
  font.escapement = in.I32();
  font.orientation = in.I32();
  font.weight = in.I32();
  font.italic = in.U8();
  font.underline = in.U8();
  font.strikeOut = in.U8();
  font.charSet = in.U8();
  font.outPrecision = in.U8();
  font.clipPrecision = in.U8();
  font.quality = in.U8();
  font.pitchAndFamily = in.U8();
  // The face name is a fixed 32-byte field after 28 bytes of numbers, making 60 for the record.
  in.Read(font.faceName, sizeof font.faceName);
  // A face name filling all 32 bytes has no terminator: keep its first 31.
  if (std::memchr(font.faceName, 0, sizeof font.faceName) == nullptr) font.faceName[31] = '\0';
  return font;
}

void WriteFont(ArchiveWriter& out, const FontRecord& font) {
  out.I32(font.height);
  out.I32(font.width);
  out.I32(font.escapement);
  out.I32(font.orientation);
  out.I32(font.weight);
  out.U8(font.italic);
  out.U8(font.underline);
  out.U8(font.strikeOut);
  out.U8(font.charSet);
  out.U8(font.outPrecision);
  out.U8(font.clipPrecision);
  out.U8(font.quality);
  out.U8(font.pitchAndFamily);
  out.Write(font.faceName, sizeof font.faceName);
}

bool IsBlackOrWhite(std::uint32_t colour) { return colour == kBlack || colour == kWhite; }

// Format 2 stored extra data after the recipient's name, company and department fields.
bool HasFormat2Blob(std::int32_t kind) { return kind >= 14 && kind <= 16; }

}  // namespace

DocRect ReadRect(ArchiveReader& in) {
  DocRect rect;
  rect.left = in.I32();
  rect.top = in.I32();
  rect.right = in.I32();
  rect.bottom = in.I32();
  return rect;
}

void WriteRect(ArchiveWriter& out, const DocRect& rect) {
  out.I32(rect.left);
  out.I32(rect.top);
  out.I32(rect.right);
  out.I32(rect.bottom);
}

CDrawObj::CDrawObj(const DocRect& position) : position(position) {
  fillColourName = lineColourName = fontColourName = AnsiBuiltInText(resources::kIdsAuto);
}

// Starts with an empty image instead of a null pointer, and with a zero-width pen.
CDrawImage::CDrawImage(const DocRect& position) : CDrawObj(position), picture_(std::make_shared<QImage>()) {
  pen.widthX = 0;
  pen.widthY = 0;
}

void CDrawObj::Load(ArchiveReader& in, CptFormat format, const PictureSink& pictures) {
  LoadCommon(in, format, pictures);
}

void CDrawObj::Store(ArchiveWriter& out, const PictureSource& pictures) const { StoreCommon(out, pictures); }

void CDrawObj::LoadCommon(ArchiveReader& in, CptFormat format, const PictureSink& pictures) {
  const bool old = format == CptFormat::V2;
  pictureFlag = in.I32();
  position = ReadRect(in);
  // Scaling truncates toward zero: an edge stored as 15 becomes 31, and -15 becomes -31.
  if (old) {
    position = {FromFormat2(position.left), FromFormat2(position.top), FromFormat2(position.right),
                FromFormat2(position.bottom)};
  }
  pageCorner = ReadRect(in);
  penFlag = in.U16();
  pen = ReadPen(in);
  brushFlag = in.U16();
  brush = ReadBrush(in);
  textBoxFlag = in.I32();
  semitransparent = in.I32();
  text = in.Text();
  alignment = in.I32();
  font = ReadFont(in);
  if (old) font.height = Saturate(static_cast<double>(font.height) * 2);
  textColour = in.U32();
  editing = in.I32();
  fieldKind = in.I32();
  if (old && HasFormat2Blob(fieldKind)) {
    // The extra data is not kept but must be stepped over, or the fields after it would be read
    // from the wrong place. A length of zero or less skips nothing.
    const std::int32_t skipped = in.I32();
    if (skipped > 0) in.Bytes(static_cast<std::size_t>(skipped));
  }
  verticalSwap = in.I32();
  horizontalSwap = in.I32();
  selectionEdit = in.I32();
  fillColourName = in.Text();
  lineColourName = in.Text();
  // Has to run before NormaliseColours, which decides from the pen colour and the line colour name
  // whether a text box keeps its line.
  if (old && IsTextBox() && IsColourName(lineColourName, kJapaneseLightBlue)) {
    lineColourName = AnsiText(kJapaneseAuto);
    pen.colour = kGuideCyan;
  }
  fontColourName = in.Text();
  objectType = in.I32();
  lineWeight = in.F32();
  if (pictureFlag != 0) {
    const std::int32_t count = in.I32();
    // Checked before the cast, which would turn a negative count into a huge size.
    if (count < 0) throw CptFormatError("negative picture length");
    const auto bytes = in.Bytes(static_cast<std::size_t>(count));
    pictureByteCount = count;
    picturePath = pictures ? pictures(bytes) : std::filesystem::path();
  }
  // Older formats do not store the magnifications, so 1 is used for them.
  if (format == CptFormat::V3) {
    verticalMagnification = in.I32();
    horizontalMagnification = in.I32();
  } else {
    verticalMagnification = 1;
    horizontalMagnification = 1;
  }
  NormaliseColours();
  // Both flags are read to keep the place in the file, then cleared, because a freshly loaded
  // object has no editor open.
  editing = 0;
  selectionEdit = 0;
}

void CDrawObj::StoreCommon(ArchiveWriter& out, const PictureSource& pictures) const {
  out.I32(pictureFlag);
  WriteRect(out, position);
  WriteRect(out, pageCorner);
  out.U16(static_cast<std::uint16_t>(penFlag));
  WritePen(out, pen);
  out.U16(static_cast<std::uint16_t>(brushFlag));
  WriteBrush(out, brush);
  out.I32(textBoxFlag);
  out.I32(semitransparent);
  out.Text(text);
  out.I32(alignment);
  WriteFont(out, font);
  out.U32(textColour);
  out.I32(editing);
  out.I32(fieldKind);
  out.I32(verticalSwap);
  out.I32(horizontalSwap);
  out.I32(selectionEdit);
  out.Text(fillColourName);
  out.Text(lineColourName);
  out.Text(fontColourName);
  out.I32(objectType);
  out.F32(lineWeight);
  if (pictureFlag != 0) {
    // The count written and the bytes that follow must agree, or a reader would lose its place. A
    // source that returns too little is padded with zeros and too much is cut: 100 bytes for a
    // count of 120 gain 20 zeros.
    const std::size_t count = static_cast<std::size_t>(std::max(pictureByteCount, 0));
    out.I32(static_cast<std::int32_t>(count));
    std::vector<std::uint8_t> bytes = pictures ? pictures(picturePath, count) : std::vector<std::uint8_t>();
    bytes.resize(count, 0);
    out.Write(bytes.data(), count);
  }
  out.I32(verticalMagnification);
  out.I32(horizontalMagnification);
}

// Colours other than black and white become black, and the stored name follows. A text box differs
// for its line: with the automatic name it loses the line altogether, and with another name it
// keeps the colour it had.
void CDrawObj::NormaliseColours() {
  if (!IsBlackOrWhite(pen.colour)) {
    if (!IsTextBox()) {
      pen.colour = kBlack;
      lineColourName = AnsiBuiltInText(resources::kIdsBlack);
    } else if (IsAutoColourName(lineColourName)) {
      pen.style = kPenInsideFrame;
      pen.widthX = 0;
      pen.widthY = 0;
      lineWeight = 0;
      penFlag = 0;
    }
  }
  if (!IsBlackOrWhite(brush.colour)) {
    brush.colour = kBlack;
    fillColourName = AnsiBuiltInText(resources::kIdsBlack);
  }
  if (!IsBlackOrWhite(textColour)) {
    textColour = kBlack;
    fontColourName = AnsiBuiltInText(resources::kIdsBlack);
  }
}

void CDrawRect::Load(ArchiveReader& in, CptFormat format, const PictureSink& pictures) {
  // The shape comes ahead of the common block, and points follow only for kFreehand.
  shape = in.U16();
  if (shape == kFreehand) {
    const std::int32_t count = in.I32();
    const std::int32_t capacity = in.I32();
    // Each point takes 8 bytes, so 80 bytes left allow at most 10 points; this runs before
    // reserve, where a false count could ask for far too much memory.
    if (count < 0 || static_cast<std::size_t>(count) > in.Left() / 8) throw CptFormatError("bad point count");
    points.clear();
    points.reserve(static_cast<std::size_t>(count));  // bounded by the bytes left
    for (std::int32_t i = 0; i < count; ++i) {
      DocPoint point;
      point.x = in.I32();
      point.y = in.I32();
      points.push_back(point);
    }
    // Room for every stored point, whatever capacity the file claims.
    pointCapacity = std::max(capacity, count);
  }
  LoadCommon(in, format, pictures);
}

void CDrawRect::Store(ArchiveWriter& out, const PictureSource& pictures) const {
  out.U16(static_cast<std::uint16_t>(shape));
  if (shape == kFreehand) {
    const auto count = static_cast<std::int32_t>(points.size());
    out.I32(count);
    // Never below the count, matching the limit Load applies.
    out.I32(std::max(pointCapacity, count));
    for (const DocPoint& point : points) {
      out.I32(point.x);
      out.I32(point.y);
    }
  }
  StoreCommon(out, pictures);
}

// These names must match those ArchiveReader::ObjectClass lets through, so a new class has to be
// added in both places.
std::unique_ptr<CDrawObj> MakeObjectOfClass(const std::string& className) {
  if (className == "CDrawRect") return std::make_unique<CDrawRect>();
  if (className == "CDrawImage") return std::make_unique<CDrawImage>();
  throw CptFormatError("foreign class");
}

}  // namespace leafwright
