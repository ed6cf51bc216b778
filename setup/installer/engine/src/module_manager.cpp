/*
 * Builds the network and local module lists for the chosen device and keeps their selections
 * consistent. BuildModuleLists passes each configured module through the catalogue, the system and
 * processor tests and FillModuleData, which locates the package and reads its product state. It
 * then adds missing groups, chooses defaults by selection bits or by the first suitable driver,
 * and lets PropagateAll settle conflicts. Both lists share one lock, but each holds its own copy
 * of a record, so a new product state has to be written to both.
 */
#include "rollout/module_manager.h"

#include "platform/text.h"
#include "rollout/inf_models.h"
#include "rollout/os_code.h"

namespace rollout {
namespace {

constexpr DWORD kNT6Server = 0x610;
constexpr DWORD kNoProductCode = 0x80000000;
constexpr int kPageMill = 20;
constexpr int kScannerDriver = 11;

// The systems on which a combined driver cannot be chosen for its scanner part.
bool ClearsCombinedSelection(DWORD osCode) {
  // Unlike in the catalogue's list, 0x110 is absent here: rows 7 and 8 are offered there and stay
  // selectable.
  switch (osCode & ~kOSCode64Bit) {
    case 0x101:
    case 0x102:
    case 0x104:
    case 0x108:
    case 0x202:
      return true;
    default:
      return false;
  }
}

bool IsParent(int id) {
  for (int i = 0; i < ModuleCatalogue::kCount; ++i)
    if (ModuleCatalogue::Rows()[i].parent == id) return true;
  return false;
}

}  // namespace

CInstallerModuleManager::CInstallerModuleManager(const CConfigFileHandler& config, const DeviceSelection& devices,
                                                 const InstallChoices& choices, ModuleMedia& media,
                                                 ProductStore& products)
    : config_(config),
      devices_(devices),
      choices_(choices),
      media_(media),
      products_(products),
      network_(lock_, [this](int id) { return MatchesInstalledPdl(id); }),
      local_(lock_, [this](int id) { return MatchesInstalledPdl(id); }) {
  runner_.SetWaitInLine(true);
}

HRESULT CInstallerModuleManager::BuildModuleLists(ProgressSink* progress, int span) {
  network_.Clear();
  local_.Clear();
  const int start = progress ? progress->GetPosition() : 0;

  OSCode os;
  GetOSCode(os);
  const DWORD code = os.code & ~kOSCode64Bit;
  const CConfigFileHandler::Device* device = config_.DeviceAt(Device());
  const std::size_t lines = device ? device->modules.size() : 0;
  int advanced = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    const ModuleCatalogueEntry* row = ModuleCatalogue::Find(device->modules[i].id);
    if (row && row->OffersOS(os.code) && row->OffersCPU(os.processor)) {
      DATA data;
      data.entry = row;
      // A package that is missing or cannot be read leaves the module out; the others still count.
      if (FillModuleData(*row, data) == S_OK) {
        if (row->lists & kLocalList && !(row->id == kPageMill && code == kNT6Server)) local_.Append(data);
        if (row->lists & kNetworkList) network_.Append(data);
      }
    }
    // The division is reached only with at least one line. It rounds down, so SetPosition after
    // the loop supplies the rest: span 100 and 7 lines give steps of 14, 98 in all, then 100. With
    // fewer units than lines the step is 0 and the position moves only at the end.
    const int step = span / static_cast<int>(lines);
    if (progress && advanced + step <= span) {
      progress->Advance(step);
      advanced += step;
    }
  }
  if (progress) progress->SetPosition(start + span);

  // Groups have to be in place before the selections, since SelectWhere marks a parent only if it
  // finds one in the list.
  AddMissingParents();
  ComputeSummaries();
  if (!SelectLocalModulesByMask(0)) SelectFirstLocalDriver();
  if (!SelectNetworkModulesByMask(0)) SelectFirstNetworkDriver();
  PropagateAll();
  products_.CloseDatabase();
  return S_OK;
}

void CInstallerModuleManager::AddMissingParents() {
  const auto fill = [this](DATA& data) { return FillModuleData(*data.entry, data) == S_OK; };
  local_.InsertMissingParent(fill);
  network_.InsertMissingParent(fill);
}

void CInstallerModuleManager::ComputeSummaries() {
  localSummary_ = local_.Summary();
  networkSummary_ = network_.Summary();
}

void CInstallerModuleManager::ResetSelections() {
  local_.ResetSelections();
  network_.ResetSelections();
  AddMissingParents();
  ComputeSummaries();
  PropagateAll();
}

// S_OK means the module can be listed, S_FALSE that no package was found. Callers must compare
// with S_OK, because S_FALSE also passes SUCCEEDED.
HRESULT CInstallerModuleManager::FillModuleData(const ModuleCatalogueEntry& entry, DATA& data) {
  data.entry = &entry;
  if (entry.id == kUtilitiesGroup) {
    data.productState = 0;
    return S_OK;
  }
  const std::u16string package = GetPackagePath(entry.id);
  if (package.empty()) return S_FALSE;
  data.selected = 0;
  data.processed = 0;
  data.exitCode = 0;
  data.usbArrived = 0;
  data.shortcutChoice = config_.GetModuleFlagBit(Device(), entry.id, 0);
  data.startupChoice = config_.GetModuleFlagBit(Device(), entry.id, 1);
  const std::u16string productCode = GetProductCode(entry.id);
  LONG error = 0;
  data.productState = products_.GetProductState(package, productCode, error);
  // Any other state is judged by the error: 0 gives S_OK, so a module without an installed product
  // is still listed, while a Win32 error such as 2 becomes 0x80070002 and a negative value is
  // passed on as it is.
  if (data.productState != 0 && data.productState != kNoProductCode) return S_OK;
  if (error > 0) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
  return static_cast<HRESULT>(error);
}

// Tries the configured name first, then the same name with the processor folder put before the
// extension. With setup.msi and x64 the order is setup(x64).msi, setup_x64.msi, setupx64.msi; the
// first hit wins, and an empty result means no package.
std::u16string CInstallerModuleManager::GetPackagePath(int id) {
  const std::u16string name = GetModuleFileName(id);
  const std::u16string key = platform::Utf8ToWide(ModuleCatalogue::GetKey(id));
  std::u16string path = media_.FindPackage(name, key);
  const std::size_t dot = name.rfind(u'.');
  if (!path.empty() || dot == std::u16string::npos) return path;
  const std::u16string cpu = media_.GetCPUFolderName();
  if (cpu.empty()) return path;
  for (const std::u16string& insert : {u"(" + cpu + u")", u"_" + cpu, cpu}) {
    path = media_.FindPackage(name.substr(0, dot) + insert + name.substr(dot), key);
    if (!path.empty()) break;
  }
  return path;
}

std::u16string CInstallerModuleManager::GetModuleFileName(int id) const { return config_.GetModuleFile(Device(), id); }

// The configured code wins; the package is asked only when none is given.
std::u16string CInstallerModuleManager::GetProductCode(int id) {
  std::u16string code = config_.GetModuleProductCode(Device(), id);
  if (code.empty()) {
    const std::u16string package = GetPackagePath(id);
    if (!package.empty()) code = products_.GetPackageProperty(package, u"ProductCode");
  }
  return code;
}

// Mask 0 asks for the module's default, bit 0; otherwise mask bit k stands for selection bit k +
// 1. Mask 5 thus tests bits 1 and 3, either being enough, and mask bits above 4 are ignored.
bool CInstallerModuleManager::MatchesSelectionMask(int id, unsigned mask) const {
  if (mask == 0) return config_.GetModuleSelectionBit(Device(), id, 0) != 0;
  for (int k = 0; k <= 4; ++k)
    if ((mask & (1u << k)) && config_.GetModuleSelectionBit(Device(), id, k + 1)) return true;
  return false;
}

bool CInstallerModuleManager::SelectNetworkModulesByMask(unsigned mask) {
  return network_.SelectWhere([&](const DATA& d) { return MatchesSelectionMask(d.Id(), mask); }, false);
}

bool CInstallerModuleManager::SelectLocalModulesByMask(unsigned mask) {
  return local_.SelectWhere(
      [&](const DATA& d) { return IsCombinedDriver(d.Id()) && MatchesSelectionMask(d.Id(), mask); }, true);
}

void CInstallerModuleManager::SelectFirstNetworkDriver() {
  network_.SelectWhere([](const DATA& d) { return IsNetworkPrinterDriver(d.Id()); }, true);
  // Set after SelectWhere, which clears the whole list first. Nothing happens when the scanner
  // module is not listed.
  network_.SetSelected(kScannerDriver, 1);
}

void CInstallerModuleManager::SelectFirstLocalDriver() {
  local_.SelectWhere([](const DATA& d) { return IsCombinedDriver(d.Id()); }, true);
}

void CInstallerModuleManager::SelectTypicalModules(const InstallChoices& choices) {
  if (choices.connection == 1) {
    if (!SelectNetworkModulesByMask(choices.installedOptions) && !SelectNetworkModulesByMask(0))
      SelectFirstNetworkDriver();
  } else {
    if (!SelectLocalModulesByMask(choices.installedOptions) && !SelectLocalModulesByMask(0)) SelectFirstLocalDriver();
  }
}

// Modules 7 and 8 share one product, so the product state cannot tell them apart and the PDL value
// stored with the installation decides. With PCL6 recorded 7 gives false and 8 true; with none
// recorded both give true.
bool CInstallerModuleManager::MatchesInstalledPdl(int id) {
  if (id != 7 && id != 8) return true;
  const std::u16string package = GetPackagePath(id);
  const std::u16string pdl = package.empty() ? std::u16string() : products_.GetUninstallValue(package, u"PDL");
  products_.CloseDatabase();
  return pdl.empty() || platform::CompareNoCase(pdl, id == 7 ? u"PCL5e" : u"PCL6") == 0;
}

// Brings the list in line with the current selection of id. The set helper ignores modules that
// are not listed or already have the value, and raises changed only where its last argument asks
// for it.
void CInstallerModuleManager::ApplyRules(int id, ModuleList& list, bool& changed) {
  const std::vector<DATA> records = list.Records();
  const auto set = [&](int target, int value, bool counts) {
    if (!list.Contains(target) || list.GetSelected(target) == value) return;
    list.SetSelected(target, value);
    if (counts) changed = true;
  };

  const int parent = ModuleCatalogue::GetParentId(id);
  if (parent != -1) {
    bool childSelected = false;
    int children = 0;
    for (const DATA& d : list.Records()) {
      if (d.entry->parent != parent) continue;
      ++children;
      childSelected = childSelected || (d.selected && !d.IsInstalled());
    }
    set(parent, childSelected ? 1 : 0, true);
    // An only child passes its selection to the group as it is, even when it is installed already.
    if (children == 1) set(parent, list.GetSelected(id), false);
  }

  if (IsParent(id)) {
    const int selected = list.GetSelected(id);
    // The snapshot from the start may be out of date here, which does no harm: only ids and
    // parents are read from it.
    for (const DATA& d : records)
      if (d.entry->parent == id) set(d.Id(), selected, true);
  }

  if (IsCombinedDriver(id)) {
    OSCode os;
    GetOSCode(os);
    if (ClearsCombinedSelection(os.code)) set(id, 0, false);
    const bool selected = list.GetSelected(id) != 0;
    // The other combined drivers give way when this one is selected or is the one really
    // installed: selecting 8 clears a selected 7 and reports a change.
    const bool installedOwnPdl = list.IsInstalled(id) && MatchesInstalledPdl(id);
    for (const DATA& d : list.Records()) {
      if (d.Id() == id || !IsCombinedDriver(d.Id()) || !d.selected) continue;
      if (selected || installedOwnPdl) set(d.Id(), 0, true);
    }
  }
}

// The new selection has to be stored before the call, since the rules read it from the lists.
bool CInstallerModuleManager::PropagateSelection(int id) {
  bool changed = false;
  ApplyRules(id, network_, changed);
  ApplyRules(id, local_, changed);
  return changed;
}

// Runs in table order, which settles ties: with just 7 and 8 selected and no combined driver
// installed, 7 is reached first and clears 8.
void CInstallerModuleManager::PropagateAll() {
  bool changed = false;
  for (int i = 0; i < ModuleCatalogue::kCount; ++i) {
    const ModuleCatalogueEntry& row = ModuleCatalogue::Rows()[i];
    if (row.lists & kLocalList) ApplyRules(row.id, local_, changed);
    if (row.lists & kNetworkList) ApplyRules(row.id, network_, changed);
  }
}

void CInstallerModuleManager::SetProductState(int id, DWORD state) {
  network_.SetProductState(id, state);
  local_.SetProductState(id, state);
}

int CInstallerModuleManager::GetInfModels(int id, std::vector<std::string>& names,
                                          std::vector<std::string>* hardwareIds) {
  const ModuleCatalogueEntry* row = ModuleCatalogue::Find(id);
  if (!row) return 0;
  const InfFinder find = [this](const std::string& key, const char* setupClass, const char* subfolder) {
    const std::u16string wideClass = platform::Utf8ToWide(setupClass);
    const std::u16string wideSubfolder = subfolder ? platform::Utf8ToWide(subfolder) : std::u16string();
    return platform::WideToUtf8(
        media_.FindInfFile(platform::Utf8ToWide(key), wideClass.c_str(), subfolder ? wideSubfolder.c_str() : nullptr));
  };
  OSCode os;
  GetOSCode(os);
  return AppendInfModels({row->id, row->kind, row->key, row->subkey}, find, os.code, names, hardwareIds);
}

// Compares the text exactly, so case counts. The two vectors have to run in parallel, entry i of
// one belonging to entry i of the other. A name found in two modules is appended twice.
int CInstallerModuleManager::FindModelsForHardwareId(const char* hardwareId, std::vector<std::string>& names) {
  if (!hardwareId || !*hardwareId) return 0;
  int appended = 0;
  for (const DATA& d : local_.Records()) {
    std::vector<std::string> models, ids;
    GetInfModels(d.Id(), models, &ids);
    for (std::size_t i = 0; i < models.size(); ++i) {
      if (ids[i] != hardwareId) continue;
      names.push_back(models[i]);
      ++appended;
    }
  }
  return appended;
}

}  // namespace rollout
