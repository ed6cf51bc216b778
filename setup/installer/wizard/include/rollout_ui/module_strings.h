#pragma once

// The texts of the module lists: the modules' names and descriptions, the group headings and the
// "More" line, in English; a language resource library comes before them.
namespace rollout {

// Registers the texts with the program (once; later calls do nothing).
void RegisterModuleStrings();

}  // namespace rollout
