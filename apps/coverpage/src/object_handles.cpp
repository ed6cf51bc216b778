/*
 * Finds, drags and draws the handles of drawing objects. HitTest turns a mouse position into a
 * handle number, which HandleCursor turns into a cursor and MoveHandleTo into a new rectangle
 * passed to the object's MoveTo. All of them use the numbering of CDrawObj::HandlePoint, with a
 * line's handle 2 standing for corner 5. Freehand shapes are the exception: HitTest finds no
 * handle on them, and dragging adds points.
 */
#include "leafwright/object_handles.h"

#include <QPainter>
#include <QRect>

#include "leafwright/draw_view.h"

namespace leafwright {

namespace {

// Half the handle's side in logical units, growing as the zoom step falls; the default also covers
// step -1.
int HandleHalf(int zoomStep) {
  switch (zoomStep) {
    case 1:
      return 2;
    case 0:
      return 4;
    case -2:
      return 16;
    default:
      return 8;
  }
}

}  // namespace

// Objects of another class fail the cast and give false.
bool IsFreehand(const CDrawObj& object) {
  const auto* shape = dynamic_cast<const CDrawRect*>(&object);
  return shape && shape->shape == CDrawRect::kFreehand;
}

bool IsLine(const CDrawObj& object) {
  const auto* shape = dynamic_cast<const CDrawRect*>(&object);
  return shape && shape->shape == CDrawRect::kLine;
}

// For a selected object the result is the handle under the mouse, or 0 even inside its body. For
// an unselected one it is 1 inside the rectangle and 0 outside.
int HitTest(const CDrawObj& object, const CDrawView& view, QPoint client, bool selected) {
  if (IsFreehand(object)) return 0;
  if (selected) {
    for (int handle = 1; handle <= object.HandleCount(); ++handle) {
      const QPoint centre = view.LogicalToClient(object.HandlePoint(handle));
      // A square of 9 pixels around the centre, measured in client pixels and so independent of
      // zoom. Where squares overlap, the lowest number wins.
      if (QRect(centre.x() - 4, centre.y() - 4, 9, 9).contains(client)) return handle;
    }
    return 0;
  }
  const DocPoint p = view.ClientToLogical(client);
  const DocRect& r = object.position;
  // The left and top edges belong to the object, the right and bottom ones do not. A rectangle
  // stored with swapped edges contains no point here.
  return p.x >= r.left && p.x < r.right && p.y <= r.top && p.y > r.bottom ? 1 : 0;
}

Qt::CursorShape HandleCursor(const CDrawObj& object, int handle) {
  const auto* shape = dynamic_cast<const CDrawRect*>(&object);
  if (shape && shape->shape == CDrawRect::kLine && handle == 2) handle = 5;
  const bool swap = object.pictureFlag != 0;
  switch (handle) {
    case 2:
    case 6:
      return Qt::SizeVerCursor;
    case 4:
    case 8:
      return Qt::SizeHorCursor;
    case 1:
    case 5:
      return swap ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
    default:
      return swap ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
}

// Moves only the edges the handle touches. Dragging past the opposite edge leaves them swapped,
// which is why geometry and drawing normalise before use. An unknown handle changes nothing.
void MoveHandleTo(CDrawObj& object, int handle, DocPoint point) {
  if (auto* shape = dynamic_cast<CDrawRect*>(&object)) {
    if (shape->shape == CDrawRect::kFreehand) {
      shape->AddPoint(point);
      return;
    }
    if (shape->shape == CDrawRect::kLine && handle == 2) handle = 5;
  }
  DocRect r = object.position;
  switch (handle) {
    case 1:
      r.left = point.x;
      r.top = point.y;
      break;
    case 2:
      r.top = point.y;
      break;
    case 3:
      r.right = point.x;
      r.top = point.y;
      break;
    case 4:
      r.right = point.x;
      break;
    case 5:
      r.right = point.x;
      r.bottom = point.y;
      break;
    case 6:
      r.bottom = point.y;
      break;
    case 7:
      r.left = point.x;
      r.bottom = point.y;
      break;
    case 8:
      r.left = point.x;
      break;
    default:
      return;
  }
  object.MoveTo(r);
}

void DrawHandles(QPainter& painter, const CDrawObj& object, int zoomStep) {
  const int half = HandleHalf(zoomStep);
  const bool editing = object.selectionEdit != 0 && object.textBoxFlag != 0 && object.editing != 0;
  painter.save();
  painter.setPen(Qt::NoPen);
  // Inverting what lies beneath keeps handles visible on any colour. While a text box with a pen
  // thinner than 7 is being edited, they are plain black instead.
  if (!editing || object.pen.widthX >= 7) painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (int handle = 1; handle <= object.HandleCount(); ++handle) {
    const DocPoint p = object.HandlePoint(handle);
    // With half 4 this fills a square of 7 units.
    painter.fillRect(QRectF(p.x - half, p.y - half, 2 * half - 1, 2 * half - 1), Qt::black);
  }
  painter.restore();
}

}  // namespace leafwright
