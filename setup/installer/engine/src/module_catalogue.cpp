/*
 * Holds the fixed table of installable modules and answers questions about a row: its texts, its
 * group, and the systems and processors it is offered on. Lookups by id go through Find and turn
 * its null for an unknown id into a neutral answer, such as an empty key, text id 0 or parent -1.
 * The table is constant, so row pointers stay valid for the whole run and reading them needs no
 * lock.
 */
#include "rollout/module_catalogue.h"

#include <algorithm>

#include "rollout/install_choices.h"
#include "rollout/os_code.h"

namespace rollout {
namespace {

#define OS_SET_A 0x204, 0x208, 0x608, 0x210, 0x610
#define CPUS \
  { 1, 2 }

// Columns run id, parent, optional, kind, lists, nameId, descriptionId, pageFlags, osCodes,
// cpuCodes, key and subkey. Slots left over in the code arrays are zero, which the Offers tests
// take as the end. Row 13 offers no system at all, so it fails OffersOS and enters a list only as
// the missing parent of rows 14 to 16.
constexpr ModuleCatalogueEntry kRows[ModuleCatalogue::kCount] = {
    {1, -1, 0, kModulePrinter, kNetworkList, 40098, 40099, 0x44, {OS_SET_A}, CPUS, "GDI", nullptr},
    {2,
     -1,
     0,
     kModulePrinter,
     kNetworkList,
     40102,
     40103,
     0x44,
     {0x104, 0x108, 0x110, 0x202, OS_SET_A},
     CPUS,
     "PCL",
     "5e"},
    {3,
     -1,
     0,
     kModulePrinter,
     kNetworkList,
     40100,
     40101,
     0x44,
     {0x104, 0x108, 0x110, 0x202, OS_SET_A},
     CPUS,
     "PCL",
     "6"},
    {4, -1, 0, kModulePrinter, kNetworkList, 40146, 40147, 0x44, {OS_SET_A}, CPUS, "PS3", nullptr},
    {5, -1, 0, kModulePrinter, kNetworkList, 40148, 40149, 0x44, {0x210, 0x610}, CPUS, "XPS", nullptr},
    {6, -1, 0, kModulePrinter | kModuleScanner, kLocalList, 40114, 40115, 0x20, {OS_SET_A}, CPUS, "GDI", nullptr},
    {7, -1, 0, kModulePrinter | kModuleScanner, kLocalList, 40116, 40117, 0x20, {0x110, OS_SET_A}, CPUS, "PCL", "5e"},
    {8, -1, 0, kModulePrinter | kModuleScanner, kLocalList, 40118, 40119, 0x20, {0x110, OS_SET_A}, CPUS, "PCL", "6"},
    {9, -1, 0, kModulePrinter | kModuleScanner, kLocalList, 40150, 40151, 0x20, {OS_SET_A}, CPUS, "PS3", nullptr},
    {10, -1, 0, kModulePrinter | kModuleScanner, kLocalList, 40152, 40153, 0x20, {0x210, 0x610}, CPUS, "XPS", nullptr},
    {11, -1, 0, kModuleScanner, kNetworkList, 40104, 40105, 0, {OS_SET_A}, CPUS, "SCANNER", nullptr},
    {12, -1, 0, kModuleFax, kNetworkList, 40106, 40107, 0x04, {OS_SET_A}, CPUS, "FAX", nullptr},
    {13, -1, 0, kModuleUtility, kNetworkList, 40108, 40109, 0, {}, {}, "", nullptr},
    {14, 13, 0, kModuleUtility, kNetworkList, 40110, 40111, 0x5B, {OS_SET_A}, CPUS, "WATCHPOST", nullptr},
    {15, 13, 0, kModuleUtility, kNetworkList, 40112, 40113, 0x1B, {OS_SET_A}, CPUS, "COPYRELAY", nullptr},
    {16, 13, 0, kModuleUtility, kNetworkList, 40124, 40125, 0x19, {OS_SET_A}, CPUS, "LEAFWRIGHT", nullptr},
    {17, -1, 1, kModulePrinter, kLocalList | kNetworkList, 40126, 40127, 0, {OS_SET_A}, CPUS, "SHEETCAST", nullptr},
    {18, -1, 1, kModuleUtility, kNetworkList, 40122, 40123, 0x0C, {OS_SET_A}, CPUS, "PDFDIRECTPRINT", nullptr},
    {19, -1, 1, kModuleUtility, kNetworkList, 40120, 40121, 0x0C, {0x210, 0x610}, CPUS, "XPSDIRECTPRINT", nullptr},
    {20,
     -1,
     1,
     kModuleUtility,
     kLocalList | kNetworkList,
     40174,
     40175,
     0x19,
     {0x208, 0x608, 0x210, 0x610},
     CPUS,
     "PAGEMILL",
     nullptr},
};

#undef OS_SET_A
#undef CPUS

// The systems whose combined drivers have no scanner part.
bool HasNoScannerPart(DWORD osCode) {
  switch (osCode & ~kOSCode64Bit) {
    case 0x101:
    case 0x102:
    case 0x104:
    case 0x108:
    case 0x110:
    case 0x202:
      return true;
    default:
      return false;
  }
}

DWORD RunningOSCode() {
  OSCode os;
  GetOSCode(os);
  return os.code;
}

}  // namespace

// The 64-bit flag is dropped first, so a row lists one code for both widths. A code of 0 never
// matches, as a zero slot ends the search.
bool ModuleCatalogueEntry::OffersOS(DWORD osCode) const {
  const DWORD code = osCode & ~kOSCode64Bit;
  for (DWORD offered : osCodes) {
    if (!offered) break;
    if (offered == code) return true;
  }
  return false;
}

bool ModuleCatalogueEntry::OffersCPU(WORD processor) const {
  for (WORD offered : cpuCodes) {
    if (!offered) break;
    if (offered == processor) return true;
  }
  return false;
}

namespace ModuleCatalogue {

const ModuleCatalogueEntry* Rows() { return kRows; }

const ModuleCatalogueEntry* Find(int id) {
  const auto found = std::find_if(std::begin(kRows), std::end(kRows), [id](const auto& row) { return row.id == id; });
  return found == std::end(kRows) ? nullptr : found;
}

const char* GetKey(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row ? row->key : "";
}

// Rows 7 and 8 are also offered on 0x110, where they have no scanner part, so their texts are
// swapped for those of the printer-only rows 2 and 3. On 0x110 name 40116 of row 7 becomes 40102
// of row 2; on 0x210 it stays 40116.
DWORD FallbackTextId(DWORD textId, DWORD osCode) {
  if (!HasNoScannerPart(osCode)) return textId;
  switch (textId) {
    case 40116:
      return 40102;
    case 40118:
      return 40100;
    case 40117:
      return 40103;
    case 40119:
      return 40101;
    default:
      return textId;
  }
}

DWORD GetNameId(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row ? FallbackTextId(row->nameId, RunningOSCode()) : 0;
}

DWORD GetDescriptionId(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row ? FallbackTextId(row->descriptionId, RunningOSCode()) : 0;
}

int GetParentId(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row ? row->parent : -1;
}

bool HasParent(int id) { return GetParentId(id) != -1; }

// An unknown id is not recommended, and of the rows in the table 17 to 20 are not either.
bool IsRecommended(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row && row->optional == 0;
}

bool NeedsUsbConnect(int id) {
  const ModuleCatalogueEntry* row = Find(id);
  return row && (row->pageFlags & kPageUsbConnect);
}

}  // namespace ModuleCatalogue

bool IsConnectionDriverModule(const InstallChoices& choices, int id) {
  return choices.connection == 1 ? IsNetworkPrinterDriver(id) : IsCombinedDriver(id);
}

}  // namespace rollout
