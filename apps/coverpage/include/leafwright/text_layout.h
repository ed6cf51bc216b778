#pragma once

// A text drawn into a rectangle line by line, broken by characters (not words): each line goes
// into the rectangle whose top moves down a line at a time. Texts are in the ANSI code page; a
// character of it is never split across lines.
#include <string_view>

#include "leafwright/draw_obj.h"

namespace leafwright {

// What the layout measures with and draws on: a device context's text calls in its current font.
class TextLayoutTarget {
 public:
  virtual ~TextLayoutTarget() = default;
  // The height of one line (the height of "a").
  virtual int LineHeight() = 0;
  virtual int TextWidth(std::string_view text) = 0;
  // Draws one line, with the caller's format, into `rect` (top is the higher edge).
  virtual void DrawLine(std::string_view text, const DocRect& rect) = 0;
};

inline constexpr int kTabSpaces = 8;

// Draws `text` into `rect` (top > bottom). A TAB becomes eight spaces, or one space starting the
// next line when the eight no longer fit; CR LF ends a line. Drawing stops at the first line that
// would start below the bottom while characters remain; the last line is drawn wherever it falls.
// The text itself is never changed.
void DrawTextLayout(TextLayoutTarget& target, const DocRect& rect, std::string_view text);

}  // namespace leafwright
