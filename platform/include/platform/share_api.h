#pragma once

// The network share functions of "Netapi32.dll" (Netapi32.so), over this machine's share table:
// one file a share in the folder ShareTableFolder(), in the user share format ("path=" the shared
// folder, "sharename=" its name; other lines ignored; without "sharename=" the file's name is the
// share's name). Only this machine is served (a server name must be empty), only level 2.
// Callers load the library by name and bind these entries; buffers are freed with
// NetApiBufferFree.
#include <cstddef>
#include <filesystem>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/paths.h"
#include "platform/types.h"

using NET_API_STATUS = DWORD;

inline constexpr NET_API_STATUS NERR_Success = 0;
inline constexpr NET_API_STATUS NERR_NetNameNotFound = 2310;
inline constexpr NET_API_STATUS NERR_InvalidComputer = 2351;
inline constexpr DWORD MAX_PREFERRED_LENGTH = 0xFFFFFFFF;
inline constexpr DWORD STYPE_DISKTREE = 0;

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

namespace platform {

// Where the share table lives under the platform root.
inline std::filesystem::path ShareTableFolder() { return Root() / "usershares"; }

}  // namespace platform
