/*
 * Holds the editing state shared by the whole process and turns zoom steps into units per inch and
 * grid spacing. Editor() builds the state on its first call, with a default font, and the state's
 * destructor deletes the undo snapshot file.
 */
#include "leafwright/editor_state.h"

#include <cstring>
#include <system_error>

namespace leafwright {

namespace {

FontRecord MakeDefaultObjectFont() {
  FontRecord font;
  font.height = -35;
  std::strncpy(font.faceName, "Times New Roman", sizeof font.faceName - 1);
  return font;
}

struct OwnedEditorState : EditorState {
  OwnedEditorState() { DefaultObjectFont = MakeDefaultObjectFont(); }
  ~OwnedEditorState() {
    std::error_code ignored;
    if (!UndoSnapshotFile.empty()) std::filesystem::remove(UndoSnapshotFile, ignored);
  }
};

}  // namespace

EditorState& Editor() {
  static OwnedEditorState state;
  return state;
}

int UnitsPerInchOfStep(int step, int dpi) {
  switch (step) {
    case 1:
      return dpi / 2;
    case 0:
      return dpi;
    case -2:
      return 4 * dpi;
    // Covers -1 and any unlisted step: at 96 dpi that is 192, between 96 for step 0 and 384 for
    // -2.
    default:
      return 2 * dpi;
  }
}

int GridSpacingOfStep(int step) {
  switch (step) {
    case 1:
      return 10;
    case 0:
      return 16;
    case -2:
      return 32;
    default:
      return 24;
  }
}

}  // namespace leafwright
