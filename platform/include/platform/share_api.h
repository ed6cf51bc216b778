#pragma once

// The network share functions of "Netapi32.dll" (Netapi32.so), over this machine's share table
// (platform/share_table.h). Only this machine is served (a server name must be empty), only
// level 2.
// Callers load the library by name and bind these entries; buffers are freed with
// NetApiBufferFree.
#include <cstddef>

#include "platform/share_table.h"

struct SHARE_INFO_2 {
  LPWSTR shi2_netname;
  DWORD shi2_type;
  LPWSTR shi2_remark;
  DWORD shi2_permissions;
  DWORD shi2_max_uses;
  DWORD shi2_current_uses;
  LPWSTR shi2_path;
  LPWSTR shi2_passwd;
};
static_assert(sizeof(SHARE_INFO_2) == 56);
static_assert(offsetof(SHARE_INFO_2, shi2_path) == 40);

// Every share (level 2; ERROR_INVALID_LEVEL otherwise), as many as fit `preferredMaximumLength`
// bytes (MAX_PREFERRED_LENGTH: all), continuing from *resumeHandle; ERROR_MORE_DATA when some are
// left.
SUITE_EXPORT NET_API_STATUS NetShareEnum(LPWSTR serverName, DWORD level, LPBYTE* buffer, DWORD preferredMaximumLength,
                                         LPDWORD entriesRead, LPDWORD totalEntries, LPDWORD resumeHandle);
// The share of that name (compared without case); NERR_NetNameNotFound without one.
SUITE_EXPORT NET_API_STATUS NetShareGetInfo(LPWSTR serverName, LPWSTR netName, DWORD level, LPBYTE* buffer);
SUITE_EXPORT NET_API_STATUS NetApiBufferFree(void* buffer);

using PFN_NetShareEnum = decltype(&NetShareEnum);
using PFN_NetShareGetInfo = decltype(&NetShareGetInfo);
using PFN_NetApiBufferFree = decltype(&NetApiBufferFree);
