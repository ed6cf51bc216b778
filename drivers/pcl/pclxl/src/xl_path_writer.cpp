// Path objects as PCL XL paths, and clips.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_path.h"
#include "pclcommon/format.h"

namespace kodoxl {
namespace {

constexpr BYTE kGrayLevel = 0x09, kEndPoint = 0x45, kPenWidth = 0x4B, kControlPoint1 = 0x51, kControlPoint2 = 0x52;
constexpr BYTE kClipRegion = 0x53;
constexpr BYTE kSetClipReplace = 0x62, kSetClipToPage = 0x69, kSetPenSource = 0x79, kSetPenWidth = 0x7A;
constexpr BYTE kCloseSubPath = 0x84, kNewPath = 0x85, kBezierPath = 0x93;
constexpr double kDegreesPerRadian = 57.270124085268854;

POINTL Dots(const POINTFIX& point) { return {point.x >> 4, point.y >> 4}; }

void SInt16Pair(XlStream* stream, POINTL point, BYTE attribute) {
  XlWriteSInt16XY(stream, int16_t(point.x), int16_t(point.y));
  XlWriteAttribute(stream, attribute);
}

void PenWidth(XlStream* stream, int width) {
  XlWriteUInt16(stream, uint16_t(width));
  XlWriteAttribute(stream, kPenWidth);
  XlWriteOperator(stream, kSetPenWidth);
}

}  // namespace

BOOL WriteXlPath(XlStream* stream, PATHOBJ* path, XFORMOBJ* transform, const LINEATTRS* lineAttributes) {
  if (path == nullptr) return FALSE;
  if (path->cCurves == 0) return TRUE;
  const bool geometric = lineAttributes != nullptr && (lineAttributes->fl & LA_GEOMETRIC) != 0;
  PATHOBJ_vEnumStart(path);
  PATHDATA batch{};
  POINTL current{0, 0};
  std::vector<POINTL> points;
  std::vector<BYTE> steps;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &batch);
    const POINTFIX* p = batch.pptfx;
    ULONG count = p != nullptr ? batch.count : 0;
    if ((batch.flags & PD_BEGINSUBPATH) != 0 && count > 0) {
      current = Dots(*p);
      XlSetCursorAt(stream, current);
      ++p;
      --count;
    }
    if ((batch.flags & PD_BEZIERS) != 0) {
      if (count % 3 != 0) return FALSE;
      for (ULONG i = 0; i < count; i += 3) {
        SInt16Pair(stream, Dots(p[i]), kControlPoint1);
        SInt16Pair(stream, Dots(p[i + 1]), kControlPoint2);
        SInt16Pair(stream, Dots(p[i + 2]), kEndPoint);
        XlWriteOperator(stream, kBezierPath);
        current = Dots(p[i + 2]);
      }
    } else if (count > 0) {
      points.resize(count);
      for (ULONG i = 0; i < count; ++i) points[i] = Dots(p[i]);
      if (geometric) {
        const double dx = std::abs(points.back().x - points.front().x),
                     dy = std::abs(points.back().y - points.front().y);
        const int angle = int(std::atan2(dy, dx) * kDegreesPerRadian);
        PenWidth(stream, pcl::ScaleByTransform(int(lineAttributes->elWidth.e), transform, angle));
      }
      const BYTE pointType = EncodeXlLineSteps(current, points.data(), count, steps);
      XlLineRelPath(stream, uint16_t(count), pointType);
      XlWriteEmbeddedData(stream, steps.data(), uint32_t(steps.size()));
      current = points.back();
    }
    if ((batch.flags & PD_ENDSUBPATH) != 0 && (batch.flags & PD_CLOSEFIGURE) != 0)
      XlWriteOperator(stream, kCloseSubPath);
  } while (more);
  return TRUE;
}

BOOL SetXlClip(XlStream* stream, XlPageState& state, CLIPOBJ* clip, const RECTL& rectangle) {
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    if (XlClipChanged(state, kXlClipToPage, nullptr, 0)) XlWriteOperator(stream, kSetClipToPage);
    return TRUE;
  }
  if (clip->iDComplexity == DC_COMPLEX) {
    if (!XlClipChanged(state, kXlClipPath, nullptr, int32_t(clip->iUniq))) return TRUE;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (path == nullptr) {
      XlClipChanged(state, kXlClipUnknown, nullptr, 0);
      return FALSE;
    }
    XlWriteOperator(stream, kNewPath);
    XlSetColorSpaceGray(stream);
    XlSetBrushNull(stream);
    state.brushGrey = -1;
    XlWriteReal32(stream, 0.0f);
    XlWriteAttribute(stream, kGrayLevel);
    XlWriteOperator(stream, kSetPenSource);
    PenWidth(stream, 1);
    const BOOL written = WriteXlPath(stream, path, nullptr, nullptr);
    EngDeletePath(path);
    if (!written) {
      XlClipChanged(state, kXlClipUnknown, nullptr, 0);
      return FALSE;
    }
    XlWriteUByte(stream, 0);
    XlWriteAttribute(stream, kClipRegion);
    XlWriteOperator(stream, kSetClipReplace);
    return TRUE;
  }
  const RECTL box = clip->iDComplexity == DC_RECT ? clip->rclBounds : rectangle;
  if (XlClipChanged(state, kXlClipRectangle, &box, 0))
    XlSetClipRectangle(stream, int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom));
  return TRUE;
}

}  // namespace kodoxl
