#pragma once

// The editing view's rules that need no window: the system kind that picks its painting and
// invalidation, a line's pick margin, the status pane texts, the autoscroll edge zone, a picture's
// rectangle on the page and the editing commands' enabled and checked states.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <span>
#include <string>

#include "leafwright/draw_obj.h"
#include "platform/version.h"

namespace leafwright {

// A colour as the template stores it (0x00BBGGRR).
inline QColor ColourFromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The system code: 6 for version 6.1 workstation, 1 or 2 for 6.0, 3 to 5 for the 5.x family, 0
// otherwise (and outside the NT family).
int GetWindowsKind(const platform::VersionInfo& info);
int GetWindowsKind();

// The half-width of the band round a line from `a` to `b` (any units), truncated; (5, 5) for a
// vertical line.
QPoint LinePickMargin(QPoint a, QPoint b);

// "[ x, y ]": the top-left corner of the only selected object measured from the page's top-left
// corner, scaled to a 1728 x 2332 page, negative values as 0; empty unless one object is selected.
std::string PositionPaneText(std::span<CDrawObj* const> selection, int pageWidth, int pageHeight);
// "[ w x h ]" of the only selected object on the same scale; empty unless one object is selected.
std::string SizePaneText(std::span<CDrawObj* const> selection, int pageWidth, int pageHeight);

// The direction in which a dragged selection (its client bounds) touches the client area's edge
// zone: 0 none, 1 left, 2 up, 3 right, 4 down, 5 up-left, 6 down-left, 7 up-right, 8 down-right.
int EdgeZone(const QRect& selection, const QRect& client);

// A picture of pw x ph pixels on a w x h page: its own size unless larger than the page, at the
// page's top-left corner.
DocRect FitPictureRect(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight);

// What the editing commands look at.
struct EditContext {
  std::span<CDrawObj* const> selection;
  bool documentHasObjects = false;
  bool undoAvailable = false;
  // One selected object edited in place with the input: the edit commands act on the editor.
  bool singleEditing = false;
  bool editorHasSelection = false;
  bool editorCanUndo = false;
  bool editorCanPaste = false;
  // The clipboard holds the editor's object list, or a bitmap and no text.
  bool clipboardHasObjects = false;
  bool clipboardHasBitmapOnly = false;
};

struct CommandState {
  bool enabled = false;
  bool checked = false;
  bool operator==(const CommandState&) const = default;
};

// The state of an editing command (undo, clipboard, order, alignment, text format, Config
// Object); disabled for an id that is not one.
CommandState EditCommandState(int id, const EditContext& context);

}  // namespace leafwright
