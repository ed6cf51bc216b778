#pragma once

// The interface texts by string id: the module's string table (the texts the design gives).
// LoadUiText hands out its own copy; an id without a text gives an empty one.
#include <string>

#include "platform/types.h"

namespace qx71xpui {

std::u16string LoadUiText(UINT id);
// Whether an outside text source (the module's .lrc file or the resource library) is open.
bool UiTextSourceOpen();

}  // namespace qx71xpui
