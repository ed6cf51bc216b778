#pragma once

// The engine's enumerations as the drivers walk them: a clip's rectangles one at a time, and a
// text run's glyphs with the ends of the pieces the engine handed them in.
#include <cstddef>
#include <vector>

#include "platformgdi/ddi.h"

namespace pcl {

// Walks the clip's rectangles in `direction`; `each` answers false to stop (the walk then answers
// false).
template <class Each>
bool ForEachClipRectangle(CLIPOBJ* clip, ULONG direction, Each each) {
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, direction, 0);
  BOOL more = TRUE;
  while (more) {
    struct {
      ULONG c;
      RECTL rect;
    } one{};
    more = CLIPOBJ_bEnum(clip, sizeof one, reinterpret_cast<ULONG*>(&one));
    if (one.c != 0 && !each(one.rect)) return false;
  }
  return true;
}

// A text run as the engine gives it, all pieces together.
struct GlyphRun {
  std::vector<GLYPHPOS> glyphs;
  std::vector<std::size_t> pieceEnds;
};

inline GlyphRun ReadGlyphRun(STROBJ* text) {
  GlyphRun run;
  STROBJ_vEnumStart(text);
  BOOL more = TRUE;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = STROBJ_bEnum(text, &count, &glyphs);
    if (count == 0 || glyphs == nullptr) continue;
    run.glyphs.insert(run.glyphs.end(), glyphs, glyphs + count);
    run.pieceEnds.push_back(run.glyphs.size());
  }
  return run;
}

}  // namespace pcl
