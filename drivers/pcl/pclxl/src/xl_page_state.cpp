// The remembered PCL XL state of a page.
#include <algorithm>
#include <cstring>

#include "kodoxl/xl_page.h"

namespace kodoxl {

// Remembers the font and clip last announced, so that callers write an operator only on a
// difference: an equal request gives FALSE, anything else is stored and gives TRUE. A null name
// forgets the font. ResetXlPageState runs the same two functions with null or unknown values, so
// the next real font or clip counts as changed.
BOOL XlFontChanged(XlPageState& state, const BYTE* name, std::size_t length, float size, int32_t symbolSet) {
  if (name == nullptr) {
    state.fontName[0] = '\0';
    state.charSize = 0;
    state.symbolSet = 0;
    return TRUE;
  }
  const std::size_t remembered = strnlen(state.fontName, sizeof state.fontName - 1);
  if (remembered == length && remembered != 0 && std::memcmp(state.fontName, name, length) == 0 &&
      state.charSize == size && state.symbolSet == symbolSet)
    return FALSE;
  // A name that is too long or holds a zero byte is kept as empty, which never matches above, so
  // it counts as changed on every call.
  const bool fits = length < sizeof state.fontName && std::find(name, name + length, BYTE(0)) == name + length;
  std::memcpy(state.fontName, name, fits ? length : 0);
  state.fontName[fits ? length : 0] = '\0';
  state.charSize = size;
  state.symbolSet = symbolSet;
  return TRUE;
}

BOOL XlClipChanged(XlPageState& state, BYTE kind, const RECTL* rectangle, int32_t pathId) {
  switch (kind) {
    case kXlClipRectangle: {
      const RECTL r = rectangle ? *rectangle : RECTL{0, 0, 0, 0};
      if (rectangle != nullptr && state.clipKind == kXlClipRectangle && state.clipLeft == r.left &&
          state.clipTop == r.top && state.clipRight == r.right && state.clipBottom == r.bottom)
        return FALSE;
      state.clipLeft = r.left;
      state.clipTop = r.top;
      state.clipRight = r.right;
      state.clipBottom = r.bottom;
      break;
    }
    case kXlClipToPage:
      if (state.clipKind == kXlClipToPage) return FALSE;
      break;
    case kXlClipPath:
      // Path id 0 never matches, so such a clip is reported as changed each time.
      if (pathId != 0 && state.clipKind == kXlClipPath && state.clipPathId == pathId) return FALSE;
      state.clipPathId = pathId;
      break;
    default:
      break;
  }
  state.clipKind = kind;
  return TRUE;
}

void ResetXlPageState(XlPageState& state) {
  XlFontChanged(state, nullptr, 0, 0, 0);
  state.boldState = state.shearState = state.attributeState = 0xFF;
  state.charAngle = -500;
  state.charScaleX = state.charScaleY = 0;
  state.rop3 = 255;
  XlClipChanged(state, kXlClipUnknown, nullptr, 0);
  // -1 lies outside the greys 0 to 255, so the next fill sets its brush.
  state.brushGrey = -1;
}

}  // namespace kodoxl
