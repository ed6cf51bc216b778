// The 9x family's network share functions over the share table (platform/share_api_9x.h).
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/export_guard.h"
#include "platform/share_api_9x.h"
#include "platform/text.h"

namespace {

struct Share50 {
  std::string name, path;  // ANSI code page
};

std::vector<Share50> Shares() {
  std::vector<Share50> shares;
  for (const platform::ShareEntry& share : platform::ReadShareTable()) {
    Share50 entry{platform::WideToAnsi(share.name), platform::WideToAnsi(share.path)};
    // A longer name does not fit the record's fixed name field, so the share is left out of both
    // functions. The length is taken after the conversion, in bytes of the ANSI code page. Fill
    // relies on this limit when it copies the name.
    if (entry.name.size() <= LM20_NNLEN) shares.push_back(std::move(entry));
  }
  return shares;
}

// The 2 counts the NULs of the path and of the empty remark: "/srv/a" takes 6 + 2 = 8 bytes
// besides its record.
std::size_t BytesOf(const Share50& share) { return sizeof(share_info_50) + share.path.size() + 2; }

// Writes the records at the start of `buffer` and their texts from its end down.
void Fill(const std::vector<Share50>& shares, char* buffer, std::size_t size) {
  // Records grow up and texts grow down, so the caller must first make sure that the sum of
  // BytesOf fits in size; nothing is checked here.
  auto* records = reinterpret_cast<share_info_50*>(buffer);
  char* end = buffer + size;
  const auto put = [&](const std::string& text) {
    // The end moves down before the copy. In a buffer of 100 bytes, "/srv/a" with its NUL takes
    // bytes 93 to 99 and the empty remark byte 92.
    end -= text.size() + 1;
    std::memcpy(end, text.c_str(), text.size() + 1);
    return end;
  };
  for (std::size_t i = 0; i < shares.size(); ++i) {
    share_info_50& record = records[i];
    // Clearing the record also ends the name, which is copied without its NUL.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.shi50_netname, shares[i].name.c_str(), shares[i].name.size());
    record.shi50_type = STYPE_DISKTREE;
    record.shi50_path = put(shares[i].path);
    record.shi50_remark = put("");
  }
}

bool ThisMachine(const char* server) { return server == nullptr || *server == 0; }

}  // namespace

SUITE_EXPORT NET_API_STATUS NetShareEnum(const char* server, short level, char* buffer, unsigned short size,
                                         unsigned short* entriesRead, unsigned short* totalAvailable) {
  return platform::GuardExport(
      [&]() -> NET_API_STATUS {
        // A null buffer is allowed with size 0, for a caller who only wants to know how much there
        // is.
        if (!entriesRead || !totalAvailable || (!buffer && size)) return ERROR_INVALID_PARAMETER;
        *entriesRead = *totalAvailable = 0;
        if (!ThisMachine(server)) return NERR_InvalidComputer;
        if (level != 50) return ERROR_INVALID_LEVEL;
        const std::vector<Share50> shares = Shares();
        std::vector<Share50> fitting;
        std::size_t used = 0;
        for (const Share50& share : shares) {
          // Stops at the first share that does not fit and does not try smaller ones, so the
          // answer is always the start of the list.
          if (used + BytesOf(share) > size) break;
          used += BytesOf(share);
          fitting.push_back(share);
        }
        // When nothing fits, no record or text is written, so a null buffer is not touched.
        Fill(fitting, buffer, size);
        *entriesRead = static_cast<unsigned short>(fitting.size());
        *totalAvailable = static_cast<unsigned short>(shares.size());
        // The total covers the whole list and there is no resume handle: a caller who gets
        // ERROR_MORE_DATA asks again with a larger buffer.
        return fitting.size() < shares.size() ? ERROR_MORE_DATA : NERR_Success;
      },
      platform::ShareFailure);
}

SUITE_EXPORT NET_API_STATUS NetShareGetInfo(const char* server, const char* netName, short level, char* buffer,
                                            unsigned short size, unsigned short* totalAvailable) {
  return platform::GuardExport(
      [&]() -> NET_API_STATUS {
        if (!netName || !totalAvailable || (!buffer && size)) return ERROR_INVALID_PARAMETER;
        *totalAvailable = 0;
        if (!ThisMachine(server)) return NERR_InvalidComputer;
        if (level != 50) return ERROR_INVALID_LEVEL;
        const std::u16string wanted = platform::AnsiToWide(netName);
        for (const Share50& share : Shares()) {
          if (platform::CompareNoCase(platform::AnsiToWide(share.name), wanted) != 0) continue;
          *totalAvailable = static_cast<unsigned short>(BytesOf(share));
          // The bytes needed are already in totalAvailable, so the caller can allocate that many
          // and call again.
          if (size < BytesOf(share)) return NERR_BufTooSmall;
          Fill({share}, buffer, size);
          return NERR_Success;
        }
        return NERR_NetNameNotFound;
      },
      platform::ShareFailure);
}
