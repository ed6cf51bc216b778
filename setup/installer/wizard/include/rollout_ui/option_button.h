#pragma once

// The top menu's "Install Options": runs the first option's installer.
#include "rollout/option_manager.h"

namespace rollout {

// The text the button shows after a click: kOptionAlreadyRunningId while the installer runs,
// kOptionCannotLaunchId for every answer of its run but a start (a positive answer), 0 after a
// start or without options.
DWORD RunFirstOption(COptionManager& options);

}  // namespace rollout
