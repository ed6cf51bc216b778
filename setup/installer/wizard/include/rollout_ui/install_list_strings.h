#pragma once

// The layout strings and texts of the start-up, shortcut, confirmation, add-or-update and update
// pages, in the program's own string table beside its other strings.
namespace rollout {

// Registers the table (once; later calls do nothing).
void RegisterInstallListStrings();

}  // namespace rollout
