#pragma once

// MoveFileEx: moves or renames a file now, or records the move (a deletion when there is no new
// name) for the next start of the system in HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Session Manager" "PendingFileRenameOperations" (REG_MULTI_SZ,
// pairs of "\??\<source>" and "\??\<target>" or an empty text), as Windows does.
#include "platform/export.h"
#include "platform/types.h"

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;

namespace platform {

// FALSE with the last error set: ERROR_INVALID_PARAMETER without a source (or without a target
// unless delayed), ERROR_ALREADY_EXISTS for a target in place without MOVEFILE_REPLACE_EXISTING.
PLATFORM_API BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);

}  // namespace platform

using platform::MoveFileExW;
