// Path objects as PCL XL paths, and clips.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_path.h"
#include "xl_path_walk.h"
#include "pclcommon/format.h"

namespace kodoxl {
namespace {

// Sends a path object to the printer as line and Bezier operators, and turns a clip object into
// the matching clip operator. WriteXlPath walks the path batch by batch and writes each as it
// comes, so a failure can leave part of the path in the stream. SetXlClip asks XlClipChanged first
// and writes nothing when the clip is already in force; a complex clip is itself drawn through
// WriteXlPath and then made the clip.
constexpr BYTE kGrayLevel = 0x09, kEndPoint = 0x45, kPenWidth = 0x4B, kControlPoint1 = 0x51, kControlPoint2 = 0x52;
constexpr BYTE kClipRegion = 0x53;
constexpr BYTE kSetClipReplace = 0x62, kSetClipToPage = 0x69, kSetPenSource = 0x79, kSetPenWidth = 0x7A;
constexpr BYTE kCloseSubPath = 0x84, kNewPath = 0x85, kBezierPath = 0x93;
constexpr double kDegreesPerRadian = 57.270124085268854;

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
  // elWidth is a union whose float member counts only for geometric lines, so the flag must be
  // tested before reading it.
  const bool geometric = lineAttributes != nullptr && (lineAttributes->fl & LA_GEOMETRIC) != 0;
  std::vector<BYTE> steps;
  return WalkXlPath(stream, path, 0, [&](const std::vector<POINTL>& points, FLONG flags, POINTL& current, POINTL) {
    if ((flags & PD_BEZIERS) != 0) {
      // A cubic Bezier takes three points after the current one. Any other count stops the walk
      // before this batch writes anything.
      if (points.size() % 3 != 0) return false;
      for (std::size_t i = 0; i < points.size(); i += 3) {
        SInt16Pair(stream, points[i], kControlPoint1);
        SInt16Pair(stream, points[i + 1], kControlPoint2);
        SInt16Pair(stream, points[i + 2], kEndPoint);
        XlWriteOperator(stream, kBezierPath);
        current = points[i + 2];
      }
    } else if (!points.empty()) {
      if (geometric) {
        const double dx = std::abs(points.back().x - points.front().x);
        const double dy = std::abs(points.back().y - points.front().y);
        const int angle = int(std::atan2(dy, dx) * kDegreesPerRadian);
        PenWidth(stream, pcl::ScaleByTransform(int(lineAttributes->elWidth.e), transform, angle));
      }
      const BYTE pointType = EncodeXlLineSteps(current, points.data(), points.size(), steps);
      XlLineRelPath(stream, uint16_t(points.size()), pointType);
      XlWriteEmbeddedData(stream, steps.data(), uint32_t(steps.size()));
      // The next batch's steps are relative to this point, and moving `current` is left to the
      // visitor.
      current = points.back();
    }
    // A sub-path can span several batches, so the close waits for the batch that also ends it.
    if ((flags & PD_ENDSUBPATH) != 0 && (flags & PD_CLOSEFIGURE) != 0) XlWriteOperator(stream, kCloseSubPath);
    return true;
  });
}

BOOL SetXlClip(XlStream* stream, XlPageState& state, CLIPOBJ* clip, const RECTL& rectangle) {
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    if (XlClipChanged(state, kXlClipToPage, nullptr, 0)) XlWriteOperator(stream, kSetClipToPage);
    return TRUE;
  }
  if (clip->iDComplexity == DC_COMPLEX) {
    // This stores the new path id before the path is written, so both failure exits below must set
    // the clip back to unknown. Otherwise the next call would take the clip as sent and return
    // early.
    if (!XlClipChanged(state, kXlClipPath, nullptr, int32_t(clip->iUniq))) return TRUE;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (path == nullptr) {
      XlClipChanged(state, kXlClipUnknown, nullptr, 0);
      return FALSE;
    }
    XlWriteOperator(stream, kNewPath);
    XlSetColorSpaceGray(stream);
    XlSetBrushNull(stream);
    // The null brush has replaced whatever grey was set, so the next fill must send its brush
    // again.
    state.brushGrey = -1;
    XlWriteReal32(stream, 0.0f);
    XlWriteAttribute(stream, kGrayLevel);
    XlWriteOperator(stream, kSetPenSource);
    PenWidth(stream, 1);
    const BOOL written = WriteXlPath(stream, path, nullptr, nullptr);
    // The path from CLIPOBJ_ppoGetPath belongs to the caller, so it is freed before the result is
    // tested, on success and failure alike.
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
