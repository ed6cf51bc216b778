#pragma once

// The program's strings of the top menu and the licence page.
namespace rollout {

// Registers them with the module that links the wizard (once; later calls do nothing).
void RegisterFirstPageStrings();

}  // namespace rollout
