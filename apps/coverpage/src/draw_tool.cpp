/*
 * Turns mouse presses, moves and releases on the page into selecting, moving, resizing and
 * creating objects. SelectTool's press picks a DragState (1 for a selection rectangle, 2 for
 * moving the selection, 3 for dragging a handle), its moves act on that state and its release
 * finishes it. ShapeTool adds an empty object at the press and then lets SelectTool drag one of
 * its handles. DrawTool underneath does the capture, the cursor clip, the hover cursor and the
 * final size correction. The tools share the Editor() state and a single ToolDrag, so each drag
 * relies on its press having filled both before a move or release reads them.
 */
#include "leafwright/draw_tool.h"

#include <QCursor>
#include <QPolygon>
#include <array>
#include <cstdlib>
#include <memory>

#include "leafwright/draw_view.h"
#include "leafwright/in_place_text_box.h"
#include "leafwright/object_handles.h"

namespace leafwright {

namespace {

// One drag at a time, shared by all tools.
struct ToolDrag {
  QPoint down, last;
  Qt::KeyboardModifiers keys;
  // Cursor position in document units at the press and after each drag move, as opposed to the
  // client pixels in down and last.
  DocPoint lastLogical;
  int handle = 0;
  // Offset from the left and top of the first selected object to the cursor at the press. Moves
  // are worked out from it rather than from the previous event.
  DocPoint grab;
  bool captured = false;
  // Set by the first real movement of a move drag, so that the whole drag takes a single undo
  // snapshot. The release clears it.
  bool snapshotTaken = false;
  CDrawObj* wasEditing = nullptr;  // a text box whose editor was closed for a resize
  CDrawObj* created = nullptr;     // the shape tool's new object of this drag
  bool createdEllipse = false;
};

ToolDrag& Drag() {
  static ToolDrag drag;
  return drag;
}

struct CreationCodes {
  CDrawRect::Shape shape;
  int objectType;
};

// The object type does not follow the tool kind: kind 4 gives an ellipse with type 2, while kind 3
// and unlisted values fall through to a rectangle with type 1.
CreationCodes CodesOfKind(int kind) {
  switch (kind) {
    case 1:
      return {CDrawRect::kLine, 3};
    case 2:
      return {CDrawRect::kFreehand, 4};
    case 4:
      return {CDrawRect::kEllipse, 2};
    default:
      return {CDrawRect::kRectangle, 1};
  }
}

Qt::CursorShape DefaultCursor() { return Editor().CurrentToolShape != 0 ? Qt::CrossCursor : Qt::ArrowCursor; }

// Commits every open in-place editor into its text box.
void CommitOpenEditors(CDrawView& view) {
  for (const auto& object : view.GetDocument().Objects())
    if (view.TextEditorOf(object.get()) || object->editing) view.CommitTextEditor(object.get());
}

}  // namespace

bool OnPage(const CDrawView& view, QPoint point) {
  const QRect page = view.PageClientRect();
  return point.x() <= page.x() + page.width() && point.y() <= page.y() + page.height();
}

void DrawTool::OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  if (!OnPage(view, point)) return;
  // Intersecting with the viewport keeps the cursor on the part of the page that is scrolled into
  // view.
  const QRect clip = view.PageClientRect().intersected(view.viewport()->rect());
  ToolDrag& drag = Drag();
  drag.captured = true;
  drag.keys = keys;
  drag.down = drag.last = point;
  view.ClipCursor(clip);
}

void DrawTool::OnButtonUp(CDrawView& view, Qt::KeyboardModifiers, QPoint point) {
  ToolDrag& drag = Drag();
  if (OnPage(view, point)) {
    drag.captured = false;
    view.ReleaseCursorClip();
  }
  // No selected object may keep a zero width or height. Logical y grows upwards, so a flat box
  // gets its bottom one unit below its top: a box collapsed at (40, 70) ends with right 41 and
  // bottom 69, and a newly created ellipse goes on to 42 and 68.
  for (CDrawObj* object : Editor().SelectionList) {
    DocRect r = object->position;
    if (r.right == r.left) r.right = Clamp32(std::int64_t{r.left} + 1);
    if (r.top == r.bottom) r.bottom = Clamp32(std::int64_t{r.top} - 1);
    if (object == drag.created && drag.createdEllipse) {
      // An ellipse gets at least two units each way.
      if (std::llabs(std::int64_t{r.right} - r.left) == 1)
        r.right = Clamp32(std::int64_t{r.left} + (r.right > r.left ? 2 : -2));
      if (std::llabs(std::int64_t{r.top} - r.bottom) == 1)
        r.bottom = Clamp32(std::int64_t{r.top} + (r.bottom > r.top ? 2 : -2));
    }
    object->MoveTo(r);
  }
  // Forgetting the new object here keeps the ellipse minimum from being applied to it again on
  // later releases.
  drag.created = nullptr;
  drag.createdEllipse = false;
}

void DrawTool::OnMouseMove(CDrawView& view, Qt::KeyboardModifiers, QPoint point) {
  if (!OnPage(view, point)) return;
  Qt::CursorShape cursor = DefaultCursor();
  for (const CDrawObj* object : Editor().SelectionList) {
    bool inside = false;
    if (IsLine(*object)) {
      const QPoint a = view.LogicalToClient({object->position.left, object->position.top});
      const QPoint b = view.LogicalToClient({object->position.right, object->position.bottom});
      const int half = object->pen.widthX > 14 ? object->pen.widthX : 15;
      // The band is widened across the line's main direction: up and down for a mostly horizontal
      // line, sideways for a steep one. Widening along the line instead would leave the band
      // almost without area. A pen width of 20 gives 20 pixels on either side, a width of 3 gives
      // the minimum of 15.
      const QPolygon band =
          std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y())
              ? QPolygon{{a.x(), a.y() - half}, {b.x(), b.y() - half}, {b.x(), b.y() + half}, {a.x(), a.y() + half}}
              : QPolygon{{a.x() - half, a.y()}, {b.x() - half, b.y()}, {b.x() + half, b.y()}, {a.x() + half, a.y()}};
      inside = band.containsPoint(point, Qt::OddEvenFill);
    } else {
      inside = view.LogicalRectToClient(object->position).contains(point);
    }
    if (inside) {
      cursor = Qt::SizeAllCursor;
      break;
    }
  }
  if (Editor().DragState == 2 && !view.viewport()->rect().adjusted(-5, -5, 5, 5).contains(point))
    cursor = Qt::ForbiddenCursor;
  view.viewport()->setCursor(cursor);
}

void DrawTool::OnCancel() {
  Editor().CurrentToolShape = 0;
  Editor().CurrentToolButton = 0;
}

// Handles are tried before objects, and only when exactly one object is selected, so a handle
// lying over another object still starts a resize. The selection is settled before the grab offset
// is taken, because that offset refers to the first object in it.
void SelectTool::OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  if (!OnPage(view, point)) return;
  EditorState& e = Editor();
  ToolDrag& drag = Drag();
  const DocPoint logical = view.ClientToLogical(point);
  const bool shift = keys.testFlag(Qt::ShiftModifier);
  e.DragState = 0;
  if (e.SelectionList.size() == 1) {
    const int handle = HitTest(*e.SelectionList.front(), view, point, true);
    if (handle != 0) {
      e.DragState = 3;
      drag.handle = handle;
    }
  }
  if (e.DragState == 0) {
    if (CDrawObj* object = view.GetDocument().ObjectAt(logical)) {
      e.DragState = 2;
      // A plain press on an object that is already selected leaves the selection as it is, so
      // several objects can be dragged together. With Shift the press removes the object instead.
      if (view.IsSelected(object)) {
        if (shift) view.DropFromSelection(object);
      } else {
        view.AddToSelection(object, shift);
      }
      CommitOpenEditors(view);
    } else {
      if (!shift) view.AddToSelection(nullptr, false);
      e.DragState = 1;
    }
  }
  drag.wasEditing = nullptr;
  if (e.DragState == 3 && e.SelectionList.size() == 1) {
    CDrawObj* object = e.SelectionList.front();
    // The open editor is committed before the resize and its object remembered, so the release can
    // open an editor again at the new size.
    if (view.TextEditorOf(object)) {
      view.CommitTextEditor(object);
      drag.wasEditing = object;
    }
  }
  drag.lastLogical = logical;
  if (!e.SelectionList.empty()) {
    // With the first object at left 100 and top 200, a press at (130, 180) stores a grab of (30,
    // -20).
    const DocRect& first = e.SelectionList.front()->position;
    drag.grab = {Clamp32(std::int64_t{logical.x} - first.left), Clamp32(std::int64_t{logical.y} - first.top)};
  }
  DrawTool::OnButtonDown(view, keys, point);
  // Has to follow the base call, which sets the clip to the visible page and would overwrite this
  // one.
  if (e.DragState == 2) view.ClipCursor(view.DragClipRect(view.PageClientRect(), point));
}

void SelectTool::OnMouseMove(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  EditorState& e = Editor();
  ToolDrag& drag = Drag();
  // Without a captured drag and a held button this is only hovering: a handle of the sole selected
  // object decides the cursor, otherwise the base class does.
  if (!drag.captured || !e.ButtonDown) {
    if (e.SelectionList.size() == 1) {
      const int handle = HitTest(*e.SelectionList.front(), view, point, true);
      if (handle != 0) {
        view.viewport()->setCursor(HandleCursor(*e.SelectionList.front(), handle));
        return;
      }
    }
    DrawTool::OnMouseMove(view, keys, point);
    return;
  }
  if (e.DragState == 1) {
    drag.last = point;
    view.viewport()->update();
    DrawTool::OnMouseMove(view, keys, point);
    return;
  }
  if (e.DragState != 2 && e.DragState != 3) return;
  const DocPoint logical = view.ClientToLogical(point);
  std::int64_t dx = std::int64_t{logical.x} - drag.lastLogical.x;
  std::int64_t dy = std::int64_t{logical.y} - drag.lastLogical.y;
  if (e.DragState == 2 && !e.SelectionList.empty()) {
    // The first object keeps the offset it had to the cursor at the press.
    const DocRect& first = e.SelectionList.front()->position;
    // Continuing the example of grab (30, -20) on an object at (100, 200): a cursor at (150, 185)
    // gives dx 150 - 30 - 100 = 20 and dy 185 + 20 - 200 = 5. Measuring from the object's actual
    // position keeps rounding errors from adding up over many events.
    dx = std::int64_t{logical.x} - drag.grab.x - first.left;
    dy = std::int64_t{logical.y} - drag.grab.y - first.top;
  }
  // The loop runs over a copy, so a change to SelectionList during it cannot invalidate the
  // iteration.
  for (CDrawObj* object : std::vector<CDrawObj*>(e.SelectionList)) {
    if (e.DragState == 2) {
      if (dx == 0 && dy == 0) continue;
      if (!drag.snapshotTaken) {
        view.TakeUndoSnapshot();
        drag.snapshotTaken = true;
      }
      const DocRect& r = object->position;
      const DocRect moved{Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx), Clamp32(r.bottom + dy)};
      // Invalidated before and after the change, so that both the old and the new place are
      // repainted.
      view.InvalidateObject(object);
      if (IsFreehand(*object)) object->OffsetPoints(Clamp32(dx), Clamp32(dy));
      object->MoveTo(moved);
      view.InvalidateObject(object);
    } else {
      view.InvalidateObject(object);
      MoveHandleTo(*object, drag.handle, logical);
      view.InvalidateObject(object);
    }
    e.UndoAvailable = 1;
  }
  drag.lastLogical = logical;
  drag.last = point;
  if (e.DragState == 3 && !e.SelectionList.empty())
    view.viewport()->setCursor(HandleCursor(*e.SelectionList.front(), drag.handle));
}

void SelectTool::OnButtonUp(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  EditorState& e = Editor();
  ToolDrag& drag = Drag();
  if (drag.captured) {
    if (e.DragState == 1) {
      view.viewport()->update();
      // Always adds, because a press without Shift has already emptied the selection.
      view.SelectInRect(drag.down, point, true);
    } else {
      view.OnUpdate(kHintAll);
    }
    // Ends the capture and clip here because the base release does so only for a point on the
    // page; a move dropped elsewhere must end too.
    if (e.DragState == 2) {
      drag.captured = false;
      view.ReleaseCursorClip();
      drag.snapshotTaken = false;
    }
    if (e.DragState == 3 && drag.wasEditing) {
      view.OpenTextEditor(drag.wasEditing->position);
      drag.wasEditing = nullptr;
    }
  }
  DrawTool::OnButtonUp(view, keys, point);
}

void SelectTool::OnDoubleClick(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  CDrawObj* object = view.GetDocument().ObjectAt(view.ClientToLogical(point));
  if (!object) return;
  if (keys.testFlag(Qt::ShiftModifier)) {
    view.DropFromSelection(object);
    return;
  }
  if (object->textBoxFlag == 0 || view.TextEditorOf(object)) return;
  // The editor opens on the last selected object.
  std::erase(Editor().SelectionList, object);
  Editor().SelectionList.push_back(object);
  view.OpenTextEditor(object->position);
}

// The new object starts with no extent at the press point and becomes the sole selection. Setting
// DragState 3 with a handle then makes SelectTool's move code stretch it, with no separate drawing
// loop.
void ShapeTool::OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  DrawTool::OnButtonDown(view, keys, point);
  // The base call returns nothing about a press it ignored, so the page test is repeated before
  // anything is created.
  if (!OnPage(view, point)) return;
  EditorState& e = Editor();
  ToolDrag& drag = Drag();
  const DocPoint logical = view.ClientToLogical(point);
  CommitOpenEditors(view);
  const CreationCodes codes = CodesOfKind(Kind());
  auto shape = std::make_unique<CDrawRect>(DocRect{logical.x, logical.y, logical.x, logical.y}, codes.shape);
  shape->objectType = codes.objectType;
  shape->editing = 0;
  shape->alignment = 1;
  shape->textColour = 0;
  shape->fieldKind = 0;
  shape->pictureFlag = 0;
  shape->picturePath.clear();
  shape->font = e.DefaultObjectFont;
  if (codes.shape == CDrawRect::kFreehand) shape->AddPoint(logical);
  // Taken before the object joins the document, so the snapshot holds the state without it.
  view.TakeUndoSnapshot();
  CDrawObj& added = view.GetDocument().AddObject(std::move(shape));
  view.AddToSelection(&added, false);
  drag.created = &added;
  drag.createdEllipse = codes.shape == CDrawRect::kEllipse;
  drag.lastLogical = logical;
  drag.wasEditing = nullptr;
  e.DragState = 3;
  drag.handle = 1;
  if (codes.shape == CDrawRect::kLine) drag.handle = 2;
}

void ShapeTool::OnMouseMove(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  if (OnPage(view, point)) view.viewport()->setCursor(Qt::CrossCursor);
  SelectTool::OnMouseMove(view, keys, point);
}

void ShapeTool::OnButtonUp(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) {
  if (!OnPage(view, point)) return;
  EditorState& e = Editor();
  ToolDrag& drag = Drag();
  if (point == drag.down) {
    // A click without a drag: the tiny new object goes, and the click selects.
    CDrawObj* created = drag.created;
    if (created && view.IsSelected(created)) {
      const DocRect& r = created->position;
      if (std::llabs(std::int64_t{r.right} - r.left) < 2 && std::llabs(std::int64_t{r.top} - r.bottom) < 2) {
        // The object is dropped from the selection and its area invalidated while it still exists;
        // RemoveObject comes last, since InvalidateObject reads its position.
        view.ForgetSelected(created);
        view.InvalidateObject(created);
        view.GetDocument().RemoveObject(created);
        drag.created = nullptr;
      }
    }
    SelectTool::OnButtonDown(view, keys, point);
  } else if (e.TextToolChosen && !e.SelectionList.empty()) {
    CDrawObj* object = e.SelectionList.back();
    object->textBoxFlag = 1;
    view.OpenTextEditor(object->position);
    drag.lastLogical = view.ClientToLogical(point);
  }
  SelectTool::OnButtonUp(view, keys, point);
}

// The tools are static and shared, so callers must not delete them. Kinds 1 to 4 map to array
// slots 0 to 3, kind 0 is the select tool, and other values give null.
DrawTool* FindTool(int kind) {
  static SelectTool select;
  static std::array<ShapeTool, 4> shapes{ShapeTool(1), ShapeTool(2), ShapeTool(3), ShapeTool(4)};
  if (kind == 0) return &select;
  if (kind >= 1 && kind <= 4) return &shapes[static_cast<std::size_t>(kind - 1)];
  return nullptr;
}

}  // namespace leafwright
