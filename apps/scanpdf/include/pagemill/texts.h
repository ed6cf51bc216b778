#pragma once

// Pagemill's own string table (the texts its language resources override by number) and its
// error boxes: a stop icon, no owner, texts by number.
#include <string>
#include <string_view>

#include "platform/types.h"

namespace pagemill {

// The text `id` of the program's string table; empty when it has none.
std::u16string ProgramText(UINT id);

// The error box with text `textId` and caption `captionId` (`MessageBoxW`: the platform's message
// box hook answers first).
void ShowStopBox(UINT textId, UINT captionId);

// A text that is a format with one conversion (a language file may change it): the first
// `conversion` ("%s", "%d", "%2d") replaced by `value`, everything else as it stands. Never handed
// to printf, so a stray "%n" in a translation is only text.
std::u16string FillFormat(std::u16string_view format, std::u16string_view conversion, std::u16string_view value);

}  // namespace pagemill
