#pragma once

// The current resource module: the document's language library while one is loaded, then the
// program. Bitmaps, layout strings and fonts of the pages come through it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <optional>
#include <string>

#include "platform/logfont.h"
#include "platform/types.h"

namespace rollout {

class CRolloutDoc;

// The language library of the current application's document, or null.
HMODULE CurrentLanguageModule();
QImage LoadInstallerBitmap(UINT id);
// A LOGFONTW as the pages' font at the screen's resolution.
QFont InstallerFont(const LOGFONTW& font);
// A COLORREF (0x00BBGGRR) as a colour.
QColor ColorFromColorRef(DWORD colorRef);
// `image` with every pixel of the colour key made transparent.
QImage WithColorKey(const QImage& image, DWORD colorRef);

}  // namespace rollout
