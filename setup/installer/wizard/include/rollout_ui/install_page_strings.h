#pragma once

// The layout strings and texts of the installation, address and machine settings pages, in the
// program's own string table beside its other strings.
namespace rollout {

// Registers the table (once; later calls do nothing).
void RegisterInstallPageStrings();

}  // namespace rollout
