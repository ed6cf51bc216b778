#pragma once

// The program's own string table: layout strings and texts, in English; a language resource
// library comes before it.
namespace rollout {

// Registers the table with the module that links the wizard (once; later calls do nothing).
void RegisterProgramStrings();

}  // namespace rollout
