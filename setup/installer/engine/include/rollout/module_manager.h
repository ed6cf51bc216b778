#pragma once

// The modules the selected device offers on the running system, in two lists (network and local
// USB), with their installed state, the user's selection and the selection rules the wizard's check
// lists rely on.
#include <mutex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "rollout/config_file_handler.h"
#include "rollout/execution.h"
#include "rollout/install_choices.h"
#include "rollout/module_catalogue.h"
#include "rollout/module_list.h"
#include "rollout/msiexec_command_line.h"
#include "rollout/progress_sink.h"
#include "rollout/selections.h"

namespace rollout {

// A success that did nothing: a module without a package.
inline constexpr HRESULT S_FALSE = 1;

// What the module manager asks of the media.
class ModuleMedia {
 public:
  virtual ~ModuleMedia() = default;
  // The path of package file `name` under the package folder of `key`; empty when missing.
  virtual std::u16string FindPackage(const std::u16string& name, const std::u16string& key) = 0;
  // The INF of `setupClass` of the package of `key`, in `subfolder` when given; empty when missing.
  virtual std::u16string FindInfFile(const std::u16string& key, const char16_t* setupClass,
                                     const char16_t* subfolder) = 0;
  // The processor's folder name ("X64", ...); empty when there is none.
  virtual std::u16string GetCPUFolderName() = 0;
};

// What the module manager asks of the installed-product store.
class ProductStore {
 public:
  virtual ~ProductStore() = default;
  // The product state of a package (0 not installed); 0 or 0x80000000 with `error` set when it
  // cannot be told. An empty product code means the package's own.
  virtual DWORD GetProductState(const std::u16string& package, const std::u16string& productCode, LONG& error) = 0;
  // A property of the package; empty when missing or unreadable.
  virtual std::u16string GetPackageProperty(const std::u16string& package, const char16_t* name) = 0;
  // A value of the installed product of the package; empty when missing.
  virtual std::u16string GetUninstallValue(const std::u16string& package, const char16_t* name) = 0;
  // The local paths of the installed product's components; false when they cannot be told.
  virtual bool GetInstalledComponentPaths(const std::u16string& package, std::vector<std::u16string>& paths) = 0;
  // Closes the package database the queries left open.
  virtual void CloseDatabase() = 0;
};

class CInstallerModuleManager {
 public:
  using DATA = ModuleData;

  CInstallerModuleManager(const CConfigFileHandler& config, const DeviceSelection& devices,
                          const InstallChoices& choices, ModuleMedia& media, ProductStore& products);
  CInstallerModuleManager(const CInstallerModuleManager&) = delete;
  CInstallerModuleManager& operator=(const CInstallerModuleManager&) = delete;

  // Rebuilds both lists for the selected device; `progress` (optional) advances by `span`.
  HRESULT BuildModuleLists(ProgressSink* progress, int span);
  void ResetSelections();
  void SelectTypicalModules(const InstallChoices& choices);
  // Applies the selection rules after the user changed the check of `id`; whether another check
  // changed.
  bool PropagateSelection(int id);
  void PropagateAll();
  // S_OK, S_FALSE without a package, else the state query's error.
  HRESULT FillModuleData(const ModuleCatalogueEntry& entry, DATA& data);

  std::u16string GetPackagePath(int id);
  std::u16string GetModuleFileName(int id) const;
  std::u16string GetProductCode(int id);

  bool MatchesSelectionMask(int id, unsigned mask) const;
  bool SelectNetworkModulesByMask(unsigned mask);
  bool SelectLocalModulesByMask(unsigned mask);
  void SelectFirstNetworkDriver();
  void SelectFirstLocalDriver();

  // Ids 7 and 8 are of their own PDL when their installed product says so.
  bool MatchesInstalledPdl(int id);
  bool IsBlockedBySibling(int id, const ModuleList& list) const { return list.IsBlockedBySibling(id); }

  ModuleList& NetworkList() { return network_; }
  ModuleList& LocalList() { return local_; }
  const ModuleList& NetworkList() const { return network_; }
  const ModuleList& LocalList() const { return local_; }
  ModuleList& ListOf(bool local) { return local ? local_ : network_; }
  // The network list on a network connection, else the local list.
  ModuleList& ByConnection() { return choices_.connection == 1 ? network_ : local_; }
  const ModuleList& ByConnection() const { return choices_.connection == 1 ? network_ : local_; }
  int GetNetworkSummary() const { return networkSummary_; }
  int GetLocalSummary() const { return localSummary_; }

  // Named queries of the two lists.
  int GetNetworkIdAt(std::size_t index) const { return network_.GetIdAt(index); }
  int GetLocalIdAt(std::size_t index) const { return local_.GetIdAt(index); }
  int GetIdAt(std::size_t index) const { return ByConnection().GetIdAt(index); }
  int GetNetworkParentAt(std::size_t index) const { return network_.GetParentAt(index); }
  int GetLocalParentAt(std::size_t index) const { return local_.GetParentAt(index); }
  bool IsNetworkInstalledAt(std::size_t index) const { return network_.IsInstalledAt(index); }
  bool IsLocalInstalledAt(std::size_t index) const { return local_.IsInstalledAt(index); }
  bool AnyUpdateAvailable() const { return ByConnection().HasOlderInstalled(); }
  int IsSelected(int id) const { return ByConnection().GetSelected(id); }
  bool NeedsDeviceAddress() const { return network_.AnySelectedWithFlag(kPageDeviceAddress); }
  bool NeedsInstallFolder() const { return network_.AnySelectedWithFlag(kPageInstallFolder); }
  bool NeedsProgramFolder() const { return network_.AnySelectedWithFlag(kPageProgramFolder); }
  bool NeedsStartupChoice() const { return network_.AnySelectedWithFlag(kPageStartup); }
  bool NeedsShortcutChoice() const { return network_.AnySelectedWithFlag(kPageShortcut); }
  bool LocalNeedsInstallFolder() const { return local_.AnySelectedWithFlag(kPageInstallFolder); }
  bool LocalNeedsProgramFolder() const { return local_.AnySelectedWithFlag(kPageProgramFolder); }
  bool LocalNeedsStartupChoice() const { return local_.AnySelectedWithFlag(kPageStartup); }
  bool LocalNeedsShortcutChoice() const { return local_.AnySelectedWithFlag(kPageShortcut); }
  bool LocalNeedsUsbConnect() const { return local_.NeedsUsbConnect(); }
  bool LocalAwaitsUsbDevice() const { return local_.AwaitsUsbDevice(); }
  void MarkUsbConnected() { local_.MarkUsbConnected(); }
  bool NetworkInstalledWithSettings() const { return network_.AnyInstalledNowWithFlag(kPageSettings); }
  int WasProcessed(int id) const { return ByConnection().WasProcessed(id); }
  bool NetworkAnyProcessed() const { return network_.AnyProcessed(); }
  bool LocalAnyProcessed() const { return local_.AnyProcessed(); }
  bool AnyProcessed() const { return ByConnection().AnyProcessed(); }
  int GetInstallStep(const ModuleList& list, int id) const { return list.GetInstallStep(id, config_.InstallStep); }
  bool HasInstallableInStep(const ModuleList& list, int step) const {
    return list.HasInstallableInStep(step, config_.InstallStep);
  }
  void SetShortcutChoice(int id, int choice) { network_.SetShortcutChoice(id, choice); }
  void SetStartupChoice(int id, int choice) { network_.SetStartupChoice(id, choice); }
  void SetProductState(int id, DWORD state);
  void SetExitCode(int id, DWORD exitCode) { ByConnection().SetExitCode(id, exitCode); }
  void MarkProcessed(int id) { ByConnection().MarkProcessed(id); }

  // The msiexec runs of a module, each waiting in line: 1 when nothing had to be done or the run
  // was started and finished, 0 on failure. Installs and updates mark the module processed with
  // its exit code and new product state.
  int InstallModule(int id, InstallChoices& choices);
  int UninstallModule(int id, InstallChoices& choices);
  int InstallOrUpdateModule(int id, InstallChoices& choices);
  // Whether every processed module of `list` ended with 0, 1641 or 3010; `reboot` (optional)
  // becomes 1 when Windows holds a resume entry for one of them.
  bool CheckInstallResults(const ModuleList& list, int* reboot);
  // Takes the installed product's address, folders and choices before an update in another
  // language.
  void LoadInstalledSettings(int id, InstallChoices& choices);

  // The model names of the module's INF files, with each one's USB hardware identifier when
  // `hardwareIds` is given; how many names it appended.
  int GetInfModels(int id, std::vector<std::string>& names, std::vector<std::string>* hardwareIds);
  // The model names of the local modules whose identifier is `hardwareId`; how many it appended.
  int FindModelsForHardwareId(const char* hardwareId, std::vector<std::string>& names);

 private:
  void AddMissingParents();
  // Summaries of both lists; an empty list counts as none installed.
  void ComputeSummaries();
  void ApplyRules(int id, ModuleList& list, bool& changed);
  std::size_t Device() const { return devices_.GetSelectedIndex(); }
  // Runs the builder of `operation` for `id` in the opened runner; stores the new state and the
  // exit code; closes the runner. 1 when the run was started and finished.
  int RunMsiexec(MsiexecOperation operation, int id, const MsiexecParts& parts, bool markProcessed);
  // Stops and starts the spooler on Windows 2000 before a driver is removed; false when it cannot.
  bool RestartSpoolerForRemoval(int id);

  const CConfigFileHandler& config_;
  const DeviceSelection& devices_;
  const InstallChoices& choices_;
  ModuleMedia& media_;
  ProductStore& products_;
  qel::execution runner_;
  std::recursive_mutex lock_;
  ModuleList network_;
  ModuleList local_;
  int networkSummary_ = 3;
  int localSummary_ = 3;
};

}  // namespace rollout
