// The brush and pen sources and line attributes of drawing calls.
#include <algorithm>
#include <vector>

#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing_operators.h"
#include "pclcommon/format.h"

namespace kodoxl {
namespace {

// In PCL XL an attribute id labels the value written just before it, and an operator consumes the
// attributes ahead of it. The helpers below keep that order: value, attribute, operator.
constexpr BYTE kNullPen = 0x05, kGrayLevel = 0x09, kPenWidth = 0x4B, kLineCapStyle = 0x47, kLineJoinStyle = 0x48;
constexpr BYTE kMiterLength = 0x49, kLineDashStyle = 0x4A, kSolidLine = 0x4E, kPatternSelectId = 0x08;
constexpr BYTE kSetBrushSource = 0x63, kSetLineDash = 0x70, kSetLineCap = 0x71, kSetLineJoin = 0x72;
constexpr BYTE kSetMiterLimit = 0x73, kSetPenSource = 0x79, kSetPenWidth = 0x7A;
// GDI puts this value in iSolidColor when a brush is not solid, so comparing against it chooses
// between a grey level and a downloaded pattern.
constexpr ULONG kPatternBrush = 0xFFFFFFFF;
constexpr std::size_t kMaxDashes = 56;

void UByte(XlStream* stream, BYTE value, BYTE attribute, BYTE op) {
  XlWriteUByte(stream, value);
  XlWriteAttribute(stream, attribute);
  XlWriteOperator(stream, op);
}

void UInt16(XlStream* stream, uint16_t value, BYTE attribute, BYTE op) {
  XlWriteUInt16(stream, value);
  XlWriteAttribute(stream, attribute);
  XlWriteOperator(stream, op);
}

// The realized pattern of a brush downloaded under its id; FALSE when it cannot be.
BOOL DownloadBrushPattern(XlStream* stream, BRUSHOBJ* brush, BYTE rop3) {
  auto* realized = static_cast<XlBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  if (realized == nullptr) return FALSE;
  if (realized->patternId >= 1 && realized->patternId <= kXlHatchCount) {
    if (!WriteXlHatchPattern(stream, realized, rop3)) {
      // Dropping the realization makes the next BRUSHOBJ_pvGetRbrush realize the brush again
      // instead of returning one whose hatch was not written.
      brush->pvRbrush = nullptr;
      return FALSE;
    }
    return TRUE;
  }
  return DownloadXlPattern(stream, realized, rop3);
}

}  // namespace

void SetXlSolidBrush(XlStream* stream, XlPageState& state, XlSheetColor sheet, ULONG color) {
  const BYTE grey = XlGreyOfColor(color);
  if (sheet.greySpaceSet != 1) {
    XlSetColorSpaceGray(stream);
    sheet.greySpaceSet = 1;
  }
  // brushGrey remembers the grey last written, so two fills in one grey write a single operator.
  // Code that changes the brush source another way has to reset it.
  if (state.brushGrey != grey) {
    state.brushGrey = grey;
    UByte(stream, grey, kGrayLevel, kSetBrushSource);
  }
  sheet.lastSolidColor = int32_t(color);
}

BOOL SetXlBrush(XlStream* stream, XlPageState& state, XlSheetColor sheet, BRUSHOBJ* brush, BYTE rop3) {
  if (brush != nullptr && brush->iSolidColor != kPatternBrush) {
    SetXlSolidBrush(stream, state, sheet, brush->iSolidColor);
    return TRUE;
  }
  // -1 is no grey level, so the next solid brush is written even if its grey equals the one used
  // before this pattern or null brush. Resetting ahead of the download covers a failed download
  // too.
  state.brushGrey = -1;
  if (brush == nullptr) {
    XlSetBrushNull(stream);
    return TRUE;
  }
  if (!DownloadBrushPattern(stream, brush, rop3)) return FALSE;
  XlSetBrushPattern(stream, int16_t(static_cast<const XlBrush*>(BRUSHOBJ_pvGetRbrush(brush))->patternId));
  return TRUE;
}

// The pen has no remembered grey as the brush has, so each successful call writes a pen source.
BOOL SetXlPen(XlStream* stream, BRUSHOBJ* brush, BYTE rop3) {
  if (brush == nullptr) {
    UByte(stream, 0, kNullPen, kSetPenSource);
  } else if (brush->iSolidColor != kPatternBrush) {
    UByte(stream, XlGreyOfColor(brush->iSolidColor), kGrayLevel, kSetPenSource);
  } else {
    if (!DownloadBrushPattern(stream, brush, rop3)) return FALSE;
    XlWriteSInt16(stream, int16_t(static_cast<const XlBrush*>(BRUSHOBJ_pvGetRbrush(brush))->patternId));
    XlWriteAttribute(stream, kPatternSelectId);
    XlWriteOperator(stream, kSetPenSource);
  }
  return TRUE;
}

void SetXlLineAttributes(XlStream* stream, const LINEATTRS* attributes, XFORMOBJ* transform) {
  if (attributes == nullptr) return;
  // elWidth is a union: geometric lines read its float member here, cosmetic lines its integer
  // member further down.
  if ((attributes->fl & LA_GEOMETRIC) != 0) {
    UByte(stream, 0, kSolidLine, kSetLineDash);
    const BYTE join = attributes->iJoin == JOIN_ROUND   ? 1
                      : attributes->iJoin == JOIN_BEVEL ? 2
                      : attributes->iJoin == JOIN_MITER ? 0
                                                        : 3;
    UByte(stream, join, kLineJoinStyle, kSetLineJoin);
    const BYTE cap = attributes->iEndCap == ENDCAP_ROUND    ? 1
                     : attributes->iEndCap == ENDCAP_SQUARE ? 2
                     : attributes->iEndCap == ENDCAP_BUTT   ? 0
                                                            : 3;
    UByte(stream, cap, kLineCapStyle, kSetLineCap);
    // The clamp keeps the limit within the 16-bit operand, and the cast then drops the fraction:
    // 0.5 becomes 1 and 10.7 becomes 10.
    const float miter = std::clamp(attributes->eMiterLimit, 1.0f, 65535.0f);
    UInt16(stream, uint16_t(miter), kMiterLength, kSetMiterLimit);
    UInt16(stream, uint16_t(pcl::ScaleByTransform(int(attributes->elWidth.e), transform, 90)), kPenWidth, kSetPenWidth);
    return;
  }
  if (attributes->elWidth.l == 1) UInt16(stream, 1, kPenWidth, kSetPenWidth);
  if ((attributes->fl & LA_ALTERNATE) != 0) return;
  const std::size_t count = attributes->pstyle != nullptr ? std::min<std::size_t>(attributes->cstyle, kMaxDashes) : 0;
  int64_t sum = 0;
  // The total runs over the whole style even when it has more than kMaxDashes entries, so the
  // dashes written are shares of the full length.
  for (std::size_t i = 0; i < attributes->cstyle && attributes->pstyle != nullptr; ++i) sum += attributes->pstyle[i].l;
  if (count == 0 || sum <= 0) {
    // Without a style, or one of no length, the line is solid.
    UByte(stream, 0, kSolidLine, kSetLineDash);
    return;
  }
  std::vector<uint16_t> dashes(count);
  // Each dash becomes a percentage of the total, rounded down: lengths 3 and 1 give 75 and 25,
  // while 1, 1, 1 give 33 each. The product is 64 bits wide so that long entries do not overflow.
  for (std::size_t i = 0; i < count; ++i) dashes[i] = uint16_t(int64_t(attributes->pstyle[i].l) * 100 / sum);
  XlWriteUInt16Array(stream, dashes.data(), uint16_t(count));
  XlWriteAttribute(stream, kLineDashStyle);
  XlWriteOperator(stream, kSetLineDash);
}

}  // namespace kodoxl
