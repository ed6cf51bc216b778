#pragma once

// The texts and layout strings of the installing and post-install pages, registered with the
// program's string table by the pages that use them.
#include "platform/types.h"

namespace rollout {

// "The Windows Installer engine could not be installed..." after its redistributable failed.
inline constexpr UINT kTextMsiEngineFailed = 40195;
// "The watch post setting failed (exit code %d)." after the device monitor ended with a failure.
inline constexpr UINT kTextMonitorFailed = 40196;

// Registers the table once; later calls do nothing.
void RegisterAfterInstallStrings();

}  // namespace rollout
