#pragma once

// Pagemill's own string table (the texts its language resources override by number) and its
// error boxes: a stop icon, no owner, texts by number.
#include <string>

#include "platform/types.h"

namespace pagemill {

// The text `id` of the program's string table; empty when it has none.
std::u16string ProgramText(UINT id);

// The error box with text `textId` and caption `captionId`, answered through the platform's
// message box hook.
void ShowStopBox(UINT textId, UINT captionId);

}  // namespace pagemill
