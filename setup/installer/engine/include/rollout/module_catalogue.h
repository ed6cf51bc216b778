#pragma once

// The twenty installable modules the installer knows: drivers, the Utilities group and the
// utilities. The media's setting.ini only says which of them a device offers.
#include <cstdint>

#include "platform/types.h"

namespace rollout {

class InstallChoices;

// Module kinds.
inline constexpr WORD kModulePrinter = 0x0001;
inline constexpr WORD kModuleScanner = 0x0002;
inline constexpr WORD kModuleFax = 0x0004;
inline constexpr WORD kModuleUtility = 0x8000;
// The lists a module may enter.
inline constexpr WORD kLocalList = 0x0001;
inline constexpr WORD kNetworkList = 0x0002;
// Page flags.
inline constexpr DWORD kPageShortcut = 0x01;
inline constexpr DWORD kPageStartup = 0x02;
inline constexpr DWORD kPageDeviceAddress = 0x04;
inline constexpr DWORD kPageInstallFolder = 0x08;
inline constexpr DWORD kPageProgramFolder = 0x10;
inline constexpr DWORD kPageUsbConnect = 0x20;
inline constexpr DWORD kPageSettings = 0x40;

inline constexpr int kUtilitiesGroup = 13;

struct ModuleCatalogueEntry {
  std::int32_t id;
  std::int32_t parent;  // -1 for none
  std::uint32_t optional;
  WORD kind;
  WORD lists;
  std::uint32_t nameId;
  std::uint32_t descriptionId;
  std::uint32_t pageFlags;
  DWORD osCodes[32];   // zero-terminated, compared with 0x800 cleared
  WORD cpuCodes[8];    // zero-terminated: 1 x86, 2 x64, 3 Itanium
  const char* key;     // empty for the group
  const char* subkey;  // null for none

  bool OffersOS(DWORD osCode) const;
  bool OffersCPU(WORD processor) const;
};

namespace ModuleCatalogue {

inline constexpr int kCount = 20;
// The rows in catalogue order.
const ModuleCatalogueEntry* Rows();
// The row of `id`, null for an unknown one.
const ModuleCatalogueEntry* Find(int id);

const char* GetKey(int id);  // "" for an unknown id
// The name and description ids, with the printer-only texts on systems without a scanner part.
DWORD GetNameId(int id);
DWORD GetDescriptionId(int id);
int GetParentId(int id);
bool HasParent(int id);
bool IsRecommended(int id);
bool NeedsUsbConnect(int id);

// The name or description id `textId` as the running system shows it.
DWORD FallbackTextId(DWORD textId, DWORD osCode);

}  // namespace ModuleCatalogue

// Network printer drivers 1-5 on a network connection, local combined drivers 6-10 on a local one.
bool IsConnectionDriverModule(const InstallChoices& choices, int id);
inline bool IsCombinedDriver(int id) { return id >= 6 && id <= 10; }
inline bool IsNetworkPrinterDriver(int id) { return id >= 1 && id <= 5; }

}  // namespace rollout
