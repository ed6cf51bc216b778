// The module entries of the PCL drivers.
#include "pclcommon/driver_module.h"

#include <cstring>

#include "platform/global_memory.h"

namespace pcl {

BOOL EnablePclDriver(PclModuleState& state, ULONG engineVersion, ULONG size, DRVENABLEDATA* data, DRVFN* table,
                     ULONG count) {
  // Recorded before the checks, so it is set even when the call is refused.
  state.engineIsV3 = engineVersion >= kEngineV3 ? TRUE : FALSE;
  if (engineVersion < kPclDriverVersion || size < sizeof(DRVENABLEDATA) || data == nullptr) return FALSE;
  data->iDriverVersion = kPclDriverVersion;
  data->c = count;
  data->pdrvfn = table;
  // Made once and reused by later calls until DisablePclDriver releases it.
  if (state.glyphSet == nullptr) state.glyphSet = EngComputeGlyphSet(0, 0, 256);
  return state.glyphSet != nullptr ? TRUE : FALSE;
}

void DisablePclDriver(PclModuleState& state) {
  if (state.glyphSet != nullptr) GlobalFree(state.glyphSet);
  // Cleared so that a second disable frees nothing and the next enable makes a new set.
  state.glyphSet = nullptr;
}

BOOL QueryPclDriverInfo(DWORD query, PVOID buffer, DWORD size, DWORD* needed) {
  if (query != DRVQUERY_USERMODE) return FALSE;
  // Stored before the buffer is checked, so a call without a buffer still learns the size although
  // it returns FALSE.
  if (needed != nullptr) *needed = sizeof(DWORD);
  if (buffer == nullptr || size < sizeof(DWORD)) return FALSE;
  const DWORD userMode = 1;
  std::memcpy(buffer, &userMode, sizeof userMode);
  return TRUE;
}

}  // namespace pcl
