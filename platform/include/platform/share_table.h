#pragma once

// This machine's share table, which the network share functions of Netapi32.so
// (platform/share_api.h) and Svrapi.so (platform/share_api_9x.h) serve: one file a share in the
// folder ShareTableFolder(), in the user share format ("path=" the shared folder, "sharename=" its
// name; other lines ignored; without "sharename=" the file's name is the share's name).
#include <filesystem>
#include <new>
#include <string>
#include <vector>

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

namespace platform {

// Where the share table lives under the platform root.
inline std::filesystem::path ShareTableFolder() { return Root() / "usershares"; }

struct ShareEntry {
  std::u16string name, path;
};
// The table's shares ordered by file name; files above 64 KiB or without a folder are no shares.
PLATFORM_API std::vector<ShareEntry> ReadShareTable();

// The share functions' answer to what escaped them (inside a catch): no memory, or a failure.
inline NET_API_STATUS ShareFailure() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace platform
