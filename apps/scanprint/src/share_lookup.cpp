/*
 * Finds out under which network share a local folder is offered, and the reverse. Each lookup
 * loads the system's share functions, in their NT or 9x form, and turns both record layouts into
 * plain name and path pairs. If the functions cannot be used, names and paths come from the
 * settings kept for the folder's slot. Shares that are hidden by a trailing dollar sign are left
 * out throughout.
 */
#include "copyrelay/share_lookup.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/module.h"
#include "platform/share_api.h"
#include "platform/share_api_9x.h"
#include "platform/text.h"
#include "platform/version.h"

namespace copyrelay {
namespace {

struct ShareEntry {
  std::string name, path;  // ANSI code page
};

// The 9x family's first buffer holds 20 records; it grows by the count the call reports.
constexpr std::size_t kFirstRecords = 20;
// The 9x calls take the buffer size as an unsigned short, and this is the largest value it holds.
constexpr std::size_t kBufferLimit = 0xFFFF;

bool Is9x() { return platform::CurrentVersionInfo().platformId == VER_PLATFORM_WIN32_WINDOWS; }

// The share functions of this system's family, loaded for one call and freed after it.
struct ShareApi {
  // Members are initialised in the order declared: the family picks the library, and the library
  // must be loaded before anything is bound from it.
  bool family9x = Is9x();
  platform::Library library = platform::Library::Load(family9x ? "Svrapi.dll" : "Netapi32.dll");
  PFN_NetShareEnum shareEnum = family9x ? nullptr : library.Bind<PFN_NetShareEnum>("NetShareEnum");
  PFN_NetShareGetInfo getInfo = family9x ? nullptr : library.Bind<PFN_NetShareGetInfo>("NetShareGetInfo");
  PFN_NetApiBufferFree bufferFree = family9x ? nullptr : library.Bind<PFN_NetApiBufferFree>("NetApiBufferFree");
  PFN_NetShareEnum50 shareEnum50 = family9x ? library.Bind<PFN_NetShareEnum50>("NetShareEnum") : nullptr;
  PFN_NetShareGetInfo50 getInfo50 = family9x ? library.Bind<PFN_NetShareGetInfo50>("NetShareGetInfo") : nullptr;

  // getInfo is not required here, since only PathOfShare uses it and checks it itself. bufferFree
  // is, because the NT calls allocate their results.
  bool Usable() const { return family9x ? shareEnum50 != nullptr : shareEnum && bufferFree; }
};

ShareEntry EntryOf(const SHARE_INFO_2& info) {
  return {platform::WideToAnsi(info.shi2_netname ? info.shi2_netname : u""),
          platform::WideToAnsi(info.shi2_path ? info.shi2_path : u"")};
}

ShareEntry EntryOf(const share_info_50& info) {
  // A name that fills the fixed field may have no closing zero, so the length is bounded by the
  // field's size.
  return {std::string(info.shi50_netname, ::strnlen(info.shi50_netname, sizeof info.shi50_netname)),
          info.shi50_path ? info.shi50_path : ""};
}

// Gathers the shares over as many calls as the system needs, with `resume` carrying the position
// between them. An error gives nullopt, even after some records were read, so it differs from an
// empty list.
std::optional<std::vector<ShareEntry>> Enumerate2(const ShareApi& api) {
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
    // The records point into the system's buffer, so their strings are copied before it is freed.
    for (DWORD i = 0; i < read; ++i) shares.push_back(EntryOf(records[i]));
    if (buffer) api.bufferFree(buffer);
    // Stopping on an empty batch keeps a repeated "more data" answer from looping forever.
    if (status == NERR_Success || read == 0) return shares;
  }
}

// Here the caller provides the buffer and repeats the whole call with a larger one when it was too
// small.
std::optional<std::vector<ShareEntry>> Enumerate50(const ShareApi& api) {
  std::vector<char> buffer(kFirstRecords * sizeof(share_info_50));
  for (;;) {
    unsigned short read = 0, total = 0;
    const NET_API_STATUS status =
        api.shareEnum50(nullptr, 50, buffer.data(), static_cast<unsigned short>(buffer.size()), &read, &total);
    if (status == NERR_Success) {
      std::vector<ShareEntry> shares;
      const auto* records = reinterpret_cast<const share_info_50*>(buffer.data());
      for (unsigned short i = 0; i < read; ++i) shares.push_back(EntryOf(records[i]));
      return shares;
    }
    // More data: grow by the count reported, giving up once the buffer holds three times as many.
    if (status != ERROR_MORE_DATA || buffer.size() >= 3u * total * sizeof(share_info_50) ||
        buffer.size() >= kBufferLimit)
      return std::nullopt;
    // With room for 20 records and 30 reported, the next try has room for 50, within the limit.
    buffer.resize(std::min(buffer.size() + total * sizeof(share_info_50), kBufferLimit));
  }
}

std::optional<std::vector<ShareEntry>> Enumerate(const ShareApi& api) {
  return api.family9x ? Enumerate50(api) : Enumerate2(api);
}

// Asks for one share by name. An empty result covers an unknown share, a failed call and a missing
// function alike.
std::string PathOfShare(const ShareApi& api, const std::string& shareName) {
  if (api.family9x) {
    if (!api.getInfo50) return {};
    unsigned short needed = 0;
    // Called without a buffer just to learn the size; the result is raised to at least one full
    // record before it is read as one.
    api.getInfo50(nullptr, shareName.c_str(), 50, nullptr, 0, &needed);
    std::vector<char> buffer(std::max<std::size_t>(needed, sizeof(share_info_50)));
    if (api.getInfo50(nullptr, shareName.c_str(), 50, buffer.data(), static_cast<unsigned short>(buffer.size()),
                      &needed) != NERR_Success)
      return {};
    return EntryOf(*reinterpret_cast<const share_info_50*>(buffer.data())).path;
  }
  if (!api.getInfo) return {};
  // The call takes a non-const name, so it gets a string of its own.
  std::u16string name = platform::AnsiToWide(shareName);
  LPBYTE buffer = nullptr;
  if (api.getInfo(nullptr, name.data(), 2, &buffer) != NERR_Success || !buffer) return {};
  const std::string path = EntryOf(*reinterpret_cast<const SHARE_INFO_2*>(buffer)).path;
  api.bufferFree(buffer);
  return path;
}

// Paths are compared as text apart from case, so a trailing separator on one side prevents a
// match.
bool Matches(const ShareEntry& share, const std::string& path) {
  return IsVisibleShareName(share.name) && platform::AsciiEqualsNoCase(share.path, path);
}

}  // namespace

bool IsVisibleShareName(const std::string& name) { return !name.empty() && name.back() != '$'; }

bool ShareLookup::IsShareApiAvailable() const {
  // The 9x family is answered without loading the library.
  if (Is9x()) return true;
  const ShareApi api;
  // A trial listing is needed because the functions may load and still fail when called; an empty
  // list counts as available.
  return api.Usable() && Enumerate(api).has_value();
}

// A failed listing counts as not shared.
bool ShareLookup::IsFolderShared(const std::string& path) const {
  const ShareApi api;
  if (!api.Usable()) return false;
  for (const ShareEntry& share : Enumerate(api).value_or(std::vector<ShareEntry>{}))
    if (Matches(share, path)) return true;
  return false;
}

// Gives the first visible share of the folder. The settings step in only when the functions cannot
// be used; a listing that fails gives an empty name.
std::string ShareLookup::GetShareName(const std::string& path, int slot) const {
  const ShareApi api;
  if (!api.Usable()) {
    const std::string section = FolderSection(slot), name = profile_.GetText(section.c_str(), "ShareName");
    // The stored path must match exactly, including case, unlike in the live lookup.
    return profile_.GetText(section.c_str(), "SharePath") == path && IsVisibleShareName(name) ? name : std::string();
  }
  for (const ShareEntry& share : Enumerate(api).value_or(std::vector<ShareEntry>{}))
    if (Matches(share, path)) return share.name;
  return {};
}

std::string ShareLookup::GetSharePath(const std::string& shareName, int slot) const {
  // Checked first, so a hidden share's path is not given out by either route.
  if (!IsVisibleShareName(shareName)) return {};
  const ShareApi api;
  if (!api.Usable()) {
    const std::string section = FolderSection(slot);
    return profile_.GetText(section.c_str(), "ShareName") == shareName ? profile_.GetText(section.c_str(), "SharePath")
                                                                       : std::string();
  }
  return PathOfShare(api, shareName);
}

std::string ShareLookup::MakeShareUnc(const std::string& path, int slot) const {
  // Room for the 15 characters of a computer name and the closing zero.
  WCHAR computer[16] = {};
  DWORD size = 16;
  const std::string name = GetComputerNameW(computer, &size) ? platform::WideToAnsi(computer) : std::string();
  const std::string share = GetShareName(path, slot);
  // Both parts are needed; with either missing the result is empty rather than half a network
  // path.
  if (name.empty() || share.empty()) return {};
  return "\\\\" + name + "\\" + share;
}

}  // namespace copyrelay
