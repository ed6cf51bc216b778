#pragma once

// The drawing tools the editing view hands its left-button input to: the select tool (select,
// move, resize by a handle, net selection) and one shape tool per shape (line, freehand,
// rectangle or text box, ellipse). One instance of each lives for the whole run; the view picks
// the current one by the tool kind (EditorState::CurrentToolShape).
#include <QPoint>
#include <Qt>

namespace leafwright {

class CDrawView;

class DrawTool {
 public:
  explicit DrawTool(int kind) : kind_(kind) {}
  virtual ~DrawTool() = default;
  DrawTool(const DrawTool&) = delete;
  DrawTool& operator=(const DrawTool&) = delete;

  int Kind() const { return kind_; }

  // Points are client pixels, already held inside the view's cursor clip.
  virtual void OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point);
  virtual void OnDoubleClick(CDrawView&, Qt::KeyboardModifiers, QPoint) {}
  virtual void OnButtonUp(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point);
  virtual void OnMouseMove(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point);
  // Back to the select tool.
  virtual void OnCancel();

 private:
  int kind_;
};

class SelectTool : public DrawTool {
 public:
  SelectTool() : DrawTool(0) {}
  void OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
  void OnDoubleClick(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
  void OnButtonUp(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
  void OnMouseMove(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;

 protected:
  explicit SelectTool(int kind) : DrawTool(kind) {}
};

// Kinds: 1 line, 2 freehand, 3 rectangle (a text box after Text Object), 4 ellipse.
class ShapeTool : public SelectTool {
 public:
  explicit ShapeTool(int kind) : SelectTool(kind) {}
  void OnButtonDown(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
  void OnDoubleClick(CDrawView&, Qt::KeyboardModifiers, QPoint) override {}
  void OnButtonUp(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
  void OnMouseMove(CDrawView& view, Qt::KeyboardModifiers keys, QPoint point) override;
};

// The tool of a kind (0 to 4), or none.
DrawTool* FindTool(int kind);

// Whether the client point is on the page (not right of it, not below it).
bool OnPage(const CDrawView& view, QPoint point);

}  // namespace leafwright
