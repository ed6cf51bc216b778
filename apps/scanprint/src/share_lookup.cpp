#include "copyrelay/share_lookup.h"

#include <optional>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/module.h"
#include "platform/share_api.h"
#include "platform/text.h"

namespace copyrelay {
namespace {

struct ShareEntry {
  std::string name, path;  // ANSI code page
};

struct ShareApi {
  platform::Library library = platform::Library::Load("Netapi32.dll");
  PFN_NetShareEnum shareEnum = library.Bind<PFN_NetShareEnum>("NetShareEnum");
  PFN_NetShareGetInfo getInfo = library.Bind<PFN_NetShareGetInfo>("NetShareGetInfo");
  PFN_NetApiBufferFree bufferFree = library.Bind<PFN_NetApiBufferFree>("NetApiBufferFree");
  bool Usable() const { return shareEnum && bufferFree; }
};

ShareEntry EntryOf(const SHARE_INFO_2& info) {
  return {platform::WideToAnsi(info.shi2_netname ? info.shi2_netname : u""),
          platform::WideToAnsi(info.shi2_path ? info.shi2_path : u"")};
}

// Every share, or nothing when the enumeration fails.
std::optional<std::vector<ShareEntry>> EnumerateShares(const ShareApi& api) {
  std::vector<ShareEntry> shares;
  DWORD resume = 0;
  for (;;) {
    LPBYTE buffer = nullptr;
    DWORD read = 0, total = 0;
    const NET_API_STATUS status = api.shareEnum(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    if (status != NERR_Success && status != ERROR_MORE_DATA) {
      if (buffer) api.bufferFree(buffer);
      return std::nullopt;
    }
    const auto* records = reinterpret_cast<const SHARE_INFO_2*>(buffer);
    for (DWORD i = 0; i < read; ++i) shares.push_back(EntryOf(records[i]));
    if (buffer) api.bufferFree(buffer);
    if (status == NERR_Success || read == 0) return shares;
  }
}

bool Matches(const ShareEntry& share, const std::string& path) {
  return IsVisibleShareName(share.name) && platform::AsciiEqualsNoCase(share.path, path);
}

}  // namespace

bool IsVisibleShareName(const std::string& name) { return !name.empty() && name.back() != '$'; }

bool ShareLookup::IsShareApiAvailable() const {
  const ShareApi api;
  return api.Usable() && EnumerateShares(api).has_value();
}

bool ShareLookup::IsFolderShared(const std::string& path) const {
  const ShareApi api;
  if (!api.Usable()) return false;
  for (const ShareEntry& share : EnumerateShares(api).value_or(std::vector<ShareEntry>{}))
    if (Matches(share, path)) return true;
  return false;
}

std::string ShareLookup::GetShareName(const std::string& path, int slot) const {
  const ShareApi api;
  if (!api.Usable()) {
    const std::string section = FolderSection(slot), name = profile_.GetText(section.c_str(), "ShareName");
    return profile_.GetText(section.c_str(), "SharePath") == path && IsVisibleShareName(name) ? name : std::string();
  }
  for (const ShareEntry& share : EnumerateShares(api).value_or(std::vector<ShareEntry>{}))
    if (Matches(share, path)) return share.name;
  return {};
}

std::string ShareLookup::GetSharePath(const std::string& shareName, int slot) const {
  if (!IsVisibleShareName(shareName)) return {};
  const ShareApi api;
  if (!api.Usable() || !api.getInfo) {
    const std::string section = FolderSection(slot);
    return profile_.GetText(section.c_str(), "ShareName") == shareName ? profile_.GetText(section.c_str(), "SharePath")
                                                                       : std::string();
  }
  std::u16string name = platform::AnsiToWide(shareName);
  LPBYTE buffer = nullptr;
  if (api.getInfo(nullptr, name.data(), 2, &buffer) != NERR_Success || !buffer) return {};
  const std::string path = EntryOf(*reinterpret_cast<const SHARE_INFO_2*>(buffer)).path;
  api.bufferFree(buffer);
  return path;
}

std::string ShareLookup::MakeShareUnc(const std::string& path, int slot) const {
  WCHAR computer[16] = {};
  DWORD size = 16;
  const std::string name = GetComputerNameW(computer, &size) ? platform::WideToAnsi(computer) : std::string();
  const std::string share = GetShareName(path, slot);
  if (name.empty() || share.empty()) return {};
  return "\\\\" + name + "\\" + share;
}

}  // namespace copyrelay
