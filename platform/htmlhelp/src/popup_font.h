#pragma once

// The font text of a popup ("face, points, charset, BOLD ITALIC UNDERLINE", each part optional)
// as a logical font at `dpi`.
#include <string_view>

#include "platform/logfont.h"

namespace htmlhelp {

inline constexpr int kDefaultPopupPoints = 9;

LOGFONTW PopupLogFont(std::u16string_view text, int dpi);

}  // namespace htmlhelp
