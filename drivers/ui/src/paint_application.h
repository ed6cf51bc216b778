#pragma once

// Whether the document settings are being made for the Paint program, told by the titles of the
// active window's ancestors.
#include "platform/types.h"

namespace qx71xpui {

// TRUE when an ancestor of the active window (not the active window itself) has a title, as read
// into a 260-character buffer, ending in " - Paint" or one of its Japanese forms; FALSE without an
// active window.
BOOL IsPaintApplication();

}  // namespace qx71xpui
