#pragma once

// The device monitor's icons by resource number (Resources.h).
#include <QIcon>

#include "platform/types.h"

namespace Watchpost::UI {

// Icon `id`; Watchpost::SystemError (ERROR_RESOURCE_TYPE_NOT_FOUND) for a number the program has
// no icon for.
QIcon LoadIconResource(UINT id);

}  // namespace Watchpost::UI
