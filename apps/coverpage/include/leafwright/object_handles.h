#pragma once

// An object's sizing handles as the view shows and the tools use them: their squares, the cursor
// over each, the hit test and the move of a handle.
#include <Qt>

#include "leafwright/draw_obj.h"

class QPainter;
class QPoint;

namespace leafwright {

class CDrawView;

// Whether the object is a freehand line or a straight line.
bool IsFreehand(const CDrawObj& object);
bool IsLine(const CDrawObj& object);

// The handle under the client point of a selected object (its square grown 4 pixels each way),
// else 0; an unselected object gives 1 when the point lies inside it. A freehand line is never hit.
int HitTest(const CDrawObj& object, const CDrawView& view, QPoint client, bool selected);
Qt::CursorShape HandleCursor(const CDrawObj& object, int handle);
// Moves the edges the handle controls to the logical point; a freehand line appends it instead.
void MoveHandleTo(CDrawObj& object, int handle, DocPoint point);
// The handle squares at the zoom step's size, drawn inverting.
void DrawHandles(QPainter& painter, const CDrawObj& object, int zoomStep);

}  // namespace leafwright
