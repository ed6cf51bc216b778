#pragma once

// The editor's process-wide editing state, one copy shared by the view, its tools and commands:
// the selection, the zoom, the current tool and the mouse and drag flags.
#include <filesystem>
#include <vector>

#include "leafwright/draw_obj.h"
#include "platform/clock.h"

namespace leafwright {

class CDrawView;

struct EditorState {
  CDrawView* ActiveDrawView = nullptr;
  std::vector<CDrawObj*> SelectionList;  // in selection order
  int ScreenDpi = 0;                     // taken from the screen at the first initial update
  int UnitsPerInch = 0;                  // logical units shown per screen inch
  int ZoomStep = -1;                     // -2 to 1
  DocRect PageBounds{};                  // the page in logical units (top is the high edge)
  int CurrentToolShape = 0;              // 0 select, 1 line, 2 freehand, 3 rectangle or text, 4 ellipse
  int CurrentToolButton = 0;             // 0 Move, 1 Text Object, 2 Line, 3 Rectangle, 4 Ellipse, 5 Freehand
  int TextToolChosen = 0;
  int DragState = 0;  // 0 none, 1 net, 2 moving, 3 resizing (or a command changed the selection)
  int ButtonDown = 0;
  int CaptureActive = 0;
  int ButtonReleased = 1;
  int SwallowNextPress = 0;
  int DragBeyondClient = 0;
  int ArrowSnapshotTaken = 0;
  DocPoint LastMousePos{};
  int UndoAvailable = 0;
  std::filesystem::path UndoSnapshotFile;             // made on first use, removed at exit
  FontRecord DefaultObjectFont{};                     // new objects' font (height -35)
  platform::Clock* clock = &platform::SystemClock();  // the press time, the autoscroll delay, the upload's waits
};

EditorState& Editor();

// The logical units per inch of a zoom step (-2 to 1) on a screen of `dpi`.
int UnitsPerInchOfStep(int step, int dpi);
// The grid spacing in logical units of a zoom step.
int GridSpacingOfStep(int step);

}  // namespace leafwright
