#pragma once

// What a PCL driver module keeps for as long as it is loaded, and the module entries both drivers
// answer alike: the engine's enable with the driver's function table, its disable, and the query
// of the driver's kind.
#include "platformgdi/ddi.h"
#include "platformgdi/ddi_text.h"
#include "platformgdi/driver_entries.h"

namespace pcl {

inline constexpr ULONG kPclDriverVersion = 0x20000;
inline constexpr ULONG kEngineV3 = 0x30000;

struct PclModuleState {
  HINSTANCE instance;
  BOOL engineIsV3;  // copied into every new context's DEVMODE
  FD_GLYPHSET* glyphSet;
};

// Hands the engine the table; false for an engine older than 0x20000, a short DRVENABLEDATA or
// when the module's glyph set cannot be made.
BOOL EnablePclDriver(PclModuleState& state, ULONG engineVersion, ULONG size, DRVENABLEDATA* data, DRVFN* table,
                     ULONG count);
void DisablePclDriver(PclModuleState& state);

// Only the user-mode query is answered (a DWORD 1).
BOOL QueryPclDriverInfo(DWORD query, PVOID buffer, DWORD size, DWORD* needed);

}  // namespace pcl
