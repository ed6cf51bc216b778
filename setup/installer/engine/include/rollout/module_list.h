#pragma once

// An ordered list of the modules a device offers, with their installed state, the user's choices
// and the results of their runs. The install worker writes states, exit codes and processed marks
// while the user interface reads them: every member takes the lock the manager shares between its
// two lists.
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "rollout/module_catalogue.h"

namespace rollout {

// Product state bits of a package.
inline constexpr DWORD kProductInstalledBits = 0x0F;
inline constexpr DWORD kProductOtherLanguage = 0x02;
inline constexpr DWORD kProductOlderVersion = 0x04;

struct ModuleData {
  const ModuleCatalogueEntry* entry = nullptr;
  DWORD productState = 0;  // 0 not installed
  int selected = 0;
  int shortcutChoice = 0;
  int startupChoice = 0;
  int processed = 0;
  DWORD exitCode = 0;
  int usbArrived = 0;

  int Id() const { return entry->id; }
  bool IsGroup() const { return entry->id == kUtilitiesGroup; }
  bool IsInstalled() const { return productState != 0; }
};

class ModuleList {
 public:
  // `matchesInstalledPdl` says whether an installed combined driver's product is of its own PDL.
  ModuleList(std::recursive_mutex& lock, std::function<bool(int id)> matchesInstalledPdl)
      : lock_(lock), matchesInstalledPdl_(std::move(matchesInstalledPdl)) {}

  // Building.
  void Clear();
  void Append(const ModuleData& data);
  // Puts a record for the missing parent of the first module whose parent is not listed before
  // that module; `fill` fills it and answers false when it cannot.
  void InsertMissingParent(const std::function<bool(ModuleData&)>& fill);
  std::vector<ModuleData> Records() const;
  // A copy of the record of `id`; nullopt when it is not listed.
  std::optional<ModuleData> Record(int id) const;
  std::size_t Count() const;
  bool Contains(int id) const;

  // By index; -1, 0 or false past the end.
  int GetIdAt(std::size_t index) const;
  int GetParentAt(std::size_t index) const;
  DWORD GetNameIdAt(std::size_t index) const;
  DWORD GetDescriptionIdAt(std::size_t index) const;
  bool IsInstalledAt(std::size_t index) const;
  bool IsInstallableAt(std::size_t index) const;

  // By id.
  bool IsInstalled(int id) const;
  bool IsAnyChildInstalled(int id) const;
  bool IsInstallable(int id) const;
  bool IsBlockedBySibling(int id) const;
  bool IsUpdatable(int id) const;
  bool IsOtherLanguageInstalled(int id) const;
  int GetSelected(int id) const;
  void SetSelected(int id, int selected);
  bool IsSelectedWithFlag(int id, DWORD mask) const;
  bool WasInstalledNow(int id) const;
  int WasProcessed(int id) const;
  // 1, or for a utility 2 when the media's InstallStep (-1 for none) is at least 2.
  int GetInstallStep(int id, int featureInstallStep) const;
  void SetShortcutChoice(int id, int choice);
  void SetStartupChoice(int id, int choice);
  void SetProductState(int id, DWORD state);
  void SetExitCode(int id, DWORD exitCode);
  void MarkProcessed(int id);

  // Over the list; the group counts for none of them.
  bool HasInstallable() const;
  bool HasInstallableInStep(int step, int featureInstallStep) const;
  bool HasOlderInstalled() const;
  int CountSelected() const;
  // Some selected module that is not installed has a page flag of `mask`.
  bool AnySelectedWithFlag(DWORD mask) const;
  bool NeedsUsbConnect() const;
  bool AwaitsUsbDevice() const;
  void MarkUsbConnected();
  bool AnyInstalledNowWithFlag(DWORD mask) const;
  bool AnyProcessed() const;
  // 1 every module but the group is installed, 2 some are, 3 none is (or the list is empty).
  int Summary() const;

  // Clears every selection, and the group's state.
  void ResetSelections();
  // Clears every selection, then selects the records that pass `test` (only the first with
  // `firstOnly`) and each one's listed parent. Whether any was selected.
  bool SelectWhere(const std::function<bool(const ModuleData&)>& test, bool firstOnly);

 private:
  ModuleData* Find(int id);
  const ModuleData* Find(int id) const;
  const ModuleData* At(std::size_t index) const;
  bool InstallableLocked(const ModuleData& data) const;
  bool BlockedLocked(int id) const;

  std::recursive_mutex& lock_;
  std::function<bool(int)> matchesInstalledPdl_;
  std::vector<ModuleData> records_;
};

}  // namespace rollout
