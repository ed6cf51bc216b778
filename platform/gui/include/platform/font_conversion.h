#pragma once

// Logical fonts (LOGFONTW, platform/logfont.h) as Qt fonts and back, for a device of `dpi` dots per
// inch: a LOGFONTW's height is in the device's pixels, a QFont's size in points. Kept both ways:
// the height (the character's with a negative lfHeight, the cell's with a positive one), weight,
// italic, underline, strike-out, face, the pitch (fixed, variable or not asked) and family bits
// (as the Qt style hint) and the quality (default, antialiased, not antialiased). A QFont has no
// character set: a face that lacks the script of lfCharSet gets a family that has it as its
// fallback, and the way back takes the character set as an argument. Width, escapement,
// orientation and the precisions have no Qt form and are not kept. Needs the application object.
#include <QFont>

#include "platform/export.h"
#include "platform/logfont.h"

namespace platform::gui {

// What a LOGFONTW's height measures: the character (lfHeight below 0) or the cell (above 0).
enum class LogFontHeight { Character, Cell };

PLATFORM_API QFont FontFromLogFont(const LOGFONTW& lf, int dpi);
PLATFORM_API LOGFONTW LogFontFromFont(const QFont& font, int dpi, BYTE charSet = DEFAULT_CHARSET,
                                      LogFontHeight height = LogFontHeight::Character);

}  // namespace platform::gui
