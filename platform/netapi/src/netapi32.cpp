// The network share functions over the share table's files (platform/share_api.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/share_api.h"
#include "platform/text.h"

namespace {

using Share = platform::ShareEntry;

// One block: the records, then their texts; freed with NetApiBufferFree (std::free).
LPBYTE Pack(const std::vector<Share>& shares) {
  // Room for one record is taken even when there are no shares, so the caller gets a real block to
  // free in that case too.
  std::size_t bytes = sizeof(SHARE_INFO_2) * std::max<std::size_t>(shares.size(), 1);
  // The 3 counts the NULs of the name, the path and the empty remark. "Scans" at "/srv/scans"
  // takes 5 + 10 + 3 = 18 characters. A text added to the records below must be counted here too,
  // or it runs past the block.
  for (const Share& share : shares) bytes += (share.name.size() + share.path.size() + 3) * sizeof(WCHAR);
  // Zeroed memory leaves every field that is not set below at 0 or null.
  auto* block = static_cast<LPBYTE>(std::calloc(1, bytes));
  if (!block) throw std::bad_alloc();
  auto* records = reinterpret_cast<SHARE_INFO_2*>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + sizeof(SHARE_INFO_2) * std::max<std::size_t>(shares.size(), 1));
  // Copies a text with its NUL to the next free place and returns where it starts. The records
  // point into their own block, so one free releases everything and no text may be freed alone.
  const auto put = [&](const std::u16string& value) {
    WCHAR* start = text;
    std::memcpy(text, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    text += value.size() + 1;
    return start;
  };
  for (std::size_t i = 0; i < shares.size(); ++i) {
    records[i].shi2_netname = put(shares[i].name);
    records[i].shi2_type = STYPE_DISKTREE;
    records[i].shi2_remark = put(u"");
    records[i].shi2_max_uses = 0xFFFFFFFF;
    records[i].shi2_path = put(shares[i].path);
  }
  return block;
}

// Any name that is not empty counts as another machine, even this machine's own.
bool ThisMachine(LPWSTR serverName) { return serverName == nullptr || *serverName == 0; }

}  // namespace

SUITE_EXPORT NET_API_STATUS NetShareEnum(LPWSTR serverName, DWORD level, LPBYTE* buffer, DWORD preferredMaximumLength,
                                         LPDWORD entriesRead, LPDWORD totalEntries, LPDWORD resumeHandle) {
  return platform::GuardExport(
      [&]() -> NET_API_STATUS {
        // The outputs are cleared before the other checks, so a later error leaves a null buffer
        // and zero counts.
        if (!buffer || !entriesRead || !totalEntries) return ERROR_INVALID_PARAMETER;
        *buffer = nullptr;
        *entriesRead = *totalEntries = 0;
        if (!ThisMachine(serverName)) return NERR_InvalidComputer;
        if (level != 2) return ERROR_INVALID_LEVEL;
        std::vector<Share> shares = platform::ReadShareTable();
        // The resume handle is an index into the table, which is read anew at each call. One past
        // the end is cut to the table's size and gives an empty, final answer.
        const std::size_t first = resumeHandle ? std::min<std::size_t>(*resumeHandle, shares.size()) : 0;
        std::size_t count = shares.size() - first;
        // The preferred length is counted in records without their texts, so the block may be
        // larger. At least one record is given, so that a caller who resumes always moves on.
        if (preferredMaximumLength != MAX_PREFERRED_LENGTH)
          count = std::min(count, std::max<std::size_t>(1, preferredMaximumLength / sizeof(SHARE_INFO_2)));
        *totalEntries = DWORD(shares.size() - first);
        std::vector<Share> part(shares.begin() + std::ptrdiff_t(first), shares.begin() + std::ptrdiff_t(first + count));
        *buffer = Pack(part);
        *entriesRead = DWORD(part.size());
        // With two shares and room for one, the first call leaves 1 and answers ERROR_MORE_DATA;
        // the second starts there, leaves 2 and succeeds.
        if (resumeHandle) *resumeHandle = DWORD(first + count);
        return first + count < shares.size() ? ERROR_MORE_DATA : NERR_Success;
      },
      platform::ShareFailure);
}

SUITE_EXPORT NET_API_STATUS NetShareGetInfo(LPWSTR serverName, LPWSTR netName, DWORD level, LPBYTE* buffer) {
  return platform::GuardExport(
      [&]() -> NET_API_STATUS {
        if (!buffer || !netName) return ERROR_INVALID_PARAMETER;
        *buffer = nullptr;
        if (!ThisMachine(serverName)) return NERR_InvalidComputer;
        if (level != 2) return ERROR_INVALID_LEVEL;
        const std::u16string wanted = netName;
        for (const Share& share : platform::ReadShareTable()) {
          if (platform::CompareNoCase(share.name, wanted) == 0) {
            *buffer = Pack({share});
            return NERR_Success;
          }
        }
        // The buffer stays null here, so there is nothing to free.
        return NERR_NetNameNotFound;
      },
      platform::ShareFailure);
}

SUITE_EXPORT NET_API_STATUS NetApiBufferFree(void* buffer) {
  // Must stay the counterpart of the calloc in Pack; a null buffer is allowed, as free ignores it.
  std::free(buffer);
  return NERR_Success;
}
