// The msiexec runs of the module manager and what they leave for the end of the installation.
#include "platform/registry.h"
#include "platform/text.h"
#include "rollout/module_manager.h"
#include "rollout/os_code.h"
#include "rollout/path_names.h"
#include "rollout/shortcut.h"
#include "rollout/spooler_service.h"

namespace rollout {
namespace {

constexpr char16_t kMsiexec[] = u"msiexec";
constexpr char16_t kRunOnceKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr DWORD kWindows2000 = 0x204;
// Windows Installer reports these two for an installation that succeeded and has started, or still
// needs, a restart.
constexpr DWORD kRestartStarted = 1641;
constexpr DWORD kRestartNeeded = 3010;
constexpr DWORD kInstallFailure = 1603;

bool IsSuccessCode(DWORD code) { return code == 0 || code == kRestartStarted || code == kRestartNeeded; }

// The drivers whose removal needs the spooler restarted on Windows 2000.
bool RemovalRestartsSpooler(int id) { return (id >= 1 && id <= 10) || id == 12 || id == 17; }

// An entry counts when the RunOnce key holds a value named like the product code with some data in
// it. Without a data buffer the query returns only the size, which is all that is needed.
bool HasResumeEntry(const std::u16string& productCode) {
  if (productCode.empty()) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  const LONG result = RegQueryValueExW(key, productCode.c_str(), nullptr, nullptr, nullptr, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && size != 0;
}

std::u16string WithoutBlanks(std::u16string text) {
  std::erase(text, u' ');
  return text;
}

// The folder an update in another language keeps: InstallLocation, or the part before its last
// folder when that folder is the module's own.
std::u16string InstallFolderFrom(std::u16string location, const std::u16string& key) {
  while (location.size() > 1 && location.back() == u'/') location.pop_back();
  const std::size_t slash = location.rfind(u'/');
  const std::u16string last = slash == std::u16string::npos ? location : location.substr(slash + 1);
  // Blanks are ignored on the folder's side and case on both. C:/Apps/Page Mill/ with key PAGEMILL
  // loses its end slash, then its last folder, giving C:/Apps/. A location made up of that folder
  // alone gives an empty text, which the caller has to reject.
  if (platform::CompareNoCase(WithoutBlanks(last), key) != 0) return location;
  return location.substr(0, location.rfind(last));
}

}  // namespace

// Expects runner_ to be open and closes it before returning. The result tells only that the run
// took place; its success is judged later from the stored exit code. The product state is read
// afresh and goes to both lists, while exit code and processed mark go to the list of the current
// connection. The group runs nothing, gives 1 and is only marked.
int CInstallerModuleManager::RunMsiexec(MsiexecOperation operation, int id, const MsiexecParts& parts,
                                        bool markProcessed) {
  ModuleList& list = ByConnection();
  int result = 1;
  if (id != kUtilitiesGroup) {
    const std::optional<std::u16string> parameters = MsiexecCommandLine::Build(operation, id, parts);
    result = parameters && runner_.Run(*parameters) ? 1 : 0;
    if (result) {
      LONG error = 0;
      SetProductState(id, products_.GetProductState(parts.package, GetProductCode(id), error));
      list.SetExitCode(id, runner_.GetExitCode());
    } else if (markProcessed) {
      // A run that never started is no success for the final check.
      list.SetExitCode(id, kInstallFailure);
    }
  }
  if (markProcessed) list.MarkProcessed(id);
  runner_.Close();
  products_.CloseDatabase();
  return result;
}

// Gives 1 also when there is nothing to do, that is when the module is not listed, installed,
// blocked or not selected, and 0 when the run could not be prepared or started. Only the group may
// pass with an empty package.
int CInstallerModuleManager::InstallModule(int id, InstallChoices& choices) {
  ModuleList& list = ByConnection();
  if (!list.IsInstallable(id) || !list.GetSelected(id)) return 1;
  const std::u16string package = GetPackagePath(id);
  const std::optional<DATA> record = list.Record(id);
  if ((package.empty() && id != kUtilitiesGroup) || !record) return 0;
  if (FAILED(runner_.Open(kMsiexec))) return 0;
  MsiexecParts parts;
  parts.package = package;
  parts.uiSwitch = GetUiLevelSwitch(config_.InstallingProgress);
  parts.extra = config_.GetModuleExtraProperties(Device(), id);
  parts.properties = BuildInstallProperties(choices, *record);
  return RunMsiexec(MsiexecOperation::Install, id, parts, true);
}

bool CInstallerModuleManager::RestartSpoolerForRemoval(int id) {
  if (!RemovalRestartsSpooler(id)) return true;
  OSCode os;
  GetOSCode(os);
  if ((os.code & ~kOSCode64Bit) != kWindows2000) return true;
  SpoolerService spooler;
  // Start is tried only after a successful Open and Stop, and Close follows in any case. A failure
  // keeps UninstallModule from removing the driver.
  const bool restarted = SUCCEEDED(spooler.Open()) && SUCCEEDED(spooler.Stop()) && SUCCEEDED(spooler.Start());
  spooler.Close();
  return restarted;
}

int CInstallerModuleManager::UninstallModule(int id, InstallChoices& /*choices*/) {
  ModuleList& list = ByConnection();
  if (id == kUtilitiesGroup || !list.IsInstalled(id)) return 1;
  const std::u16string package = GetPackagePath(id);
  if (package.empty() || !list.Record(id)) return 0;
  if (!RestartSpoolerForRemoval(id)) return 0;
  if (FAILED(runner_.Open(kMsiexec))) return 0;
  MsiexecParts parts;
  parts.package = package;
  parts.uiSwitch = GetUiLevelSwitch(config_.InstallingProgress);
  parts.productCode = products_.GetPackageProperty(package, u"ProductCode");
  // Not marked as processed, so a removal alone is not judged by CheckInstallResults.
  const int result = RunMsiexec(MsiexecOperation::Remove, id, parts, false);
  // The two combined drivers share one product: the other takes what the removed one's package
  // now reports.
  if (result && (id == 7 || id == 8)) {
    LONG error = 0;
    SetProductState(id == 7 ? 8 : 7, products_.GetProductState(package, GetProductCode(id), error));
    products_.CloseDatabase();
  }
  return result;
}

// Updates in place when the language is the same; otherwise the old product is removed and the
// module installed anew. A module that is not installed, not updatable or installed with the other
// PDL needs nothing and gives 1.
int CInstallerModuleManager::InstallOrUpdateModule(int id, InstallChoices& choices) {
  ModuleList& list = ByConnection();
  if (!list.IsInstalled(id)) return 1;
  if (!MatchesInstalledPdl(id)) return 1;
  const std::u16string package = GetPackagePath(id);
  if (package.empty()) return 0;
  if (!list.IsUpdatable(id)) return 1;
  if (list.IsOtherLanguageInstalled(id)) {
    // Has to come before the removal, because it reads the settings of the product still
    // installed.
    LoadInstalledSettings(id, choices);
    if (!UninstallModule(id, choices)) return 0;
    const int selected = list.GetSelected(id);
    // InstallModule does nothing for an unselected module, so it is selected for the call and then
    // given back its former value.
    list.SetSelected(id, 1);
    const int result = InstallModule(id, choices);
    list.SetSelected(id, selected);
    return result;
  }
  if (!list.Record(id)) return 0;
  if (FAILED(runner_.Open(kMsiexec))) return 0;
  MsiexecParts parts;
  parts.package = package;
  parts.uiSwitch = GetUiLevelSwitch(config_.InstallingProgress);
  return RunMsiexec(MsiexecOperation::Update, id, parts, true);
}

// Judges only processed modules that are neither groups nor blocked by a sibling. Codes 0, 1641
// and 3010 pass; another code makes the result false, but the rest are still checked. The reboot
// flag comes from a resume entry of a successful module, not from code 3010.
bool CInstallerModuleManager::CheckInstallResults(const ModuleList& list, int* reboot) {
  bool result = true;
  if (reboot) *reboot = 0;
  for (const DATA& data : list.Records()) {
    if (data.IsGroup() || list.IsBlockedBySibling(data.Id()) || !data.processed) continue;
    if (!IsSuccessCode(data.exitCode)) {
      result = false;
      continue;
    }
    if (reboot && *reboot == 0 && HasResumeEntry(GetProductCode(data.Id()))) *reboot = 1;
  }
  products_.CloseDatabase();
  return result;
}

// Overwrites a choice only where the installed product yields a usable value; the others stay as
// they are. The row's page flags decide which values are looked up at all.
void CInstallerModuleManager::LoadInstalledSettings(int id, InstallChoices& choices) {
  const ModuleCatalogueEntry* row = ModuleCatalogue::Find(id);
  const std::u16string package = GetPackagePath(id);
  if (!row || package.empty()) return;
  const DWORD flags = row->pageFlags;
  if (flags & kPageDeviceAddress) {
    const CIPAddress address(products_.GetUninstallValue(package, u"Addresse"));
    if (address.IsValid()) choices.deviceAddress = address;
  }
  std::u16string location;
  if (flags & (kPageInstallFolder | kPageProgramFolder | kPageStartup | kPageShortcut))
    location = products_.GetUninstallValue(package, u"InstallLocation");
  // Folders read from the store go into quoted properties later: they must pass the check a typed
  // folder passes, else the current value stays.
  if ((flags & kPageInstallFolder) && !location.empty()) {
    const std::u16string folder = InstallFolderFrom(location, platform::Utf8ToWide(row->key));
    if (!folder.empty() && !HasInvalidPathChar(folder)) {
      choices.SetNetworkInstallFolder(folder.c_str());
      choices.SetLocalInstallFolder(folder.c_str());
    }
  }
  if (flags & (kPageProgramFolder | kPageStartup | kPageShortcut)) {
    std::vector<std::u16string> paths;
    if (products_.GetInstalledComponentPaths(package, paths)) {
      const std::u16string program = FindExeInList(paths, location);
      // The startup and shortcut choices are only switched on here: when no matching shortcut is
      // found, the earlier value stays.
      if ((flags & kPageStartup) && (IsStartupFolderInList(paths) || HasStartupShortcutTo(program)))
        network_.SetStartupChoice(id, 1);
      if ((flags & kPageShortcut) && (IsDesktopFolderInList(paths) || HasDesktopShortcutTo(program)))
        network_.SetShortcutChoice(id, 1);
      if (flags & kPageProgramFolder) {
        const std::u16string folder = GetProgramSubfolderFromList(paths);
        if (!folder.empty() && !HasInvalidPathChar(folder)) choices.SetProgramFolder(folder.c_str());
      }
    }
  }
  products_.CloseDatabase();
}

}  // namespace rollout
