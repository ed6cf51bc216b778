/*
 * Keeps one list of module records and answers what may be installed, updated or selected in it.
 * The queries and setters hold lock_, look a record up and return a neutral value when it is
 * missing. Find, At, InstallableLocked and BlockedLocked take no lock and rely on the caller
 * holding it. The mutex is recursive, since some queries call other locking ones while they hold
 * it, and the matchesInstalledPdl_ callback runs under it too.
 */
#include "rollout/module_list.h"

#include <algorithm>

#include "rollout/os_code.h"

namespace rollout {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Being installed is not enough: the module must also have been processed since the lists were
// built, so products found at the start do not count.
bool InstalledNow(const ModuleData& data) { return data.processed && (data.productState & kProductInstalledBits); }

}  // namespace

// The pointer leads into records_, so it is good only while the lock is held and nothing is
// appended, inserted or cleared.
ModuleData* ModuleList::Find(int id) {
  const auto found = std::find_if(records_.begin(), records_.end(), [id](const ModuleData& d) { return d.Id() == id; });
  return found == records_.end() ? nullptr : &*found;
}

const ModuleData* ModuleList::Find(int id) const { return const_cast<ModuleList*>(this)->Find(id); }

const ModuleData* ModuleList::At(std::size_t index) const {
  return index < records_.size() ? &records_[index] : nullptr;
}

void ModuleList::Clear() {
  Guard guard(lock_);
  records_.clear();
}

void ModuleList::Append(const ModuleData& data) {
  Guard guard(lock_);
  records_.push_back(data);
}

// Adds at most one parent per call, in front of its first child. The insertion invalidates the
// loop's iterator, hence the return straight after it, which is also taken when fill refuses.
// Records 1, 14, 15 become 1, 13, 14, 15, and a second call finds 13 present and adds nothing.
void ModuleList::InsertMissingParent(const std::function<bool(ModuleData&)>& fill) {
  Guard guard(lock_);
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    const int parent = it->entry->parent;
    if (parent == -1 || Find(parent)) continue;
    const ModuleCatalogueEntry* row = ModuleCatalogue::Find(parent);
    if (!row) continue;
    ModuleData data;
    data.entry = row;
    if (fill(data)) records_.insert(it, data);
    return;
  }
}

std::vector<ModuleData> ModuleList::Records() const {
  Guard guard(lock_);
  return records_;
}

std::optional<ModuleData> ModuleList::Record(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  if (!data) return std::nullopt;
  return *data;
}

std::size_t ModuleList::Count() const {
  Guard guard(lock_);
  return records_.size();
}

bool ModuleList::Contains(int id) const {
  Guard guard(lock_);
  return Find(id) != nullptr;
}

int ModuleList::GetIdAt(std::size_t index) const {
  Guard guard(lock_);
  const ModuleData* data = At(index);
  return data ? data->Id() : -1;
}

int ModuleList::GetParentAt(std::size_t index) const {
  Guard guard(lock_);
  const ModuleData* data = At(index);
  return data ? data->entry->parent : -1;
}

DWORD ModuleList::GetNameIdAt(std::size_t index) const {
  const int id = GetIdAt(index);
  return id == -1 ? 0 : ModuleCatalogue::GetNameId(id);
}

DWORD ModuleList::GetDescriptionIdAt(std::size_t index) const {
  const int id = GetIdAt(index);
  return id == -1 ? 0 : ModuleCatalogue::GetDescriptionId(id);
}

bool ModuleList::IsInstalledAt(std::size_t index) const {
  Guard guard(lock_);
  const ModuleData* data = At(index);
  return data && !data->IsGroup() && data->IsInstalled();
}

bool ModuleList::IsInstallableAt(std::size_t index) const {
  Guard guard(lock_);
  const ModuleData* data = At(index);
  return data && InstallableLocked(*data);
}

bool ModuleList::IsInstalled(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && !data->IsGroup() && data->IsInstalled();
}

bool ModuleList::IsAnyChildInstalled(int id) const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(),
                     [id](const ModuleData& d) { return d.entry->parent == id && d.IsInstalled(); });
}

bool ModuleList::InstallableLocked(const ModuleData& data) const {
  return !data.IsInstalled() && !BlockedLocked(data.Id());
}

bool ModuleList::IsInstallable(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && InstallableLocked(*data);
}

// The group is blocked once no child is left to install, which includes having no children. A
// combined driver is blocked by another one that is installed and confirmed by
// matchesInstalledPdl_: with 7 and 8 both reported as installed and PCL6 recorded, 8 blocks 7, but
// 7 does not block 8.
bool ModuleList::BlockedLocked(int id) const {
  if (id == kUtilitiesGroup)
    return std::none_of(records_.begin(), records_.end(),
                        [](const ModuleData& d) { return d.entry->parent == kUtilitiesGroup && !d.IsInstalled(); });
  if (!IsCombinedDriver(id)) return false;
  return std::any_of(records_.begin(), records_.end(), [&](const ModuleData& d) {
    return d.Id() != id && IsCombinedDriver(d.Id()) && d.IsInstalled() && matchesInstalledPdl_(d.Id());
  });
}

bool ModuleList::IsBlockedBySibling(int id) const {
  Guard guard(lock_);
  return BlockedLocked(id);
}

// The older-version bit alone does not do, because modules 7 and 8 can both report it for one
// shared product; the recorded PDL tells which one it belongs to.
bool ModuleList::IsUpdatable(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && (data->productState & kProductOlderVersion) && matchesInstalledPdl_(id);
}

bool ModuleList::IsOtherLanguageInstalled(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && (data->productState & kProductOtherLanguage) && (data->productState & (0x01 | kProductOlderVersion));
}

int ModuleList::GetSelected(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data ? data->selected : 0;
}

void ModuleList::SetSelected(int id, int selected) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->selected = selected;
}

bool ModuleList::IsSelectedWithFlag(int id, DWORD mask) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && data->selected && !data->IsInstalled() && (data->entry->pageFlags & mask);
}

bool ModuleList::WasInstalledNow(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data && InstalledNow(*data);
}

int ModuleList::WasProcessed(int id) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  return data ? data->processed : 0;
}

// Only utilities can move to step 2, and only from a featureInstallStep of 2 upwards; -1 puts
// everything in step 1. Module 14 with a value of 3 gives 2, module 1 with the same value gives 1.
// An unknown id gives 1 too.
int ModuleList::GetInstallStep(int id, int featureInstallStep) const {
  Guard guard(lock_);
  const ModuleData* data = Find(id);
  if (!data || featureInstallStep == -1 || !(data->entry->kind & kModuleUtility)) return 1;
  return featureInstallStep >= 2 ? 2 : 1;
}

void ModuleList::SetShortcutChoice(int id, int choice) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->shortcutChoice = choice;
}

void ModuleList::SetStartupChoice(int id, int choice) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->startupChoice = choice;
}

void ModuleList::SetProductState(int id, DWORD state) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->productState = state;
}

void ModuleList::SetExitCode(int id, DWORD exitCode) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->exitCode = exitCode;
}

void ModuleList::MarkProcessed(int id) {
  Guard guard(lock_);
  if (ModuleData* data = Find(id)) data->processed = 1;
}

bool ModuleList::HasInstallable() const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(),
                     [this](const ModuleData& d) { return !d.IsGroup() && InstallableLocked(d); });
}

bool ModuleList::HasInstallableInStep(int step, int featureInstallStep) const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(), [&](const ModuleData& d) {
    return !d.IsGroup() && GetInstallStep(d.Id(), featureInstallStep) == step && InstallableLocked(d);
  });
}

bool ModuleList::HasOlderInstalled() const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(),
                     [](const ModuleData& d) { return !d.IsGroup() && (d.productState & kProductOlderVersion); });
}

int ModuleList::CountSelected() const {
  Guard guard(lock_);
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const ModuleData& d) {
    return !d.IsGroup() && d.selected && !d.IsInstalled();
  }));
}

bool ModuleList::AnySelectedWithFlag(DWORD mask) const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(), [mask](const ModuleData& d) {
    return d.selected && !d.IsInstalled() && (d.entry->pageFlags & mask);
  });
}

// Asks ahead of the run: selected, not yet installed and no device seen. AwaitsUsbDevice is its
// counterpart after the run, when the module has been processed and installed.
bool ModuleList::NeedsUsbConnect() const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(), [](const ModuleData& d) {
    return (d.entry->pageFlags & kPageUsbConnect) && d.selected && !d.IsInstalled() && !d.usbArrived;
  });
}

bool ModuleList::AwaitsUsbDevice() const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(), [](const ModuleData& d) {
    return (d.entry->pageFlags & kPageUsbConnect) && InstalledNow(d) && !d.usbArrived;
  });
}

// Only modules installed in this run and still selected are marked, after which neither USB query
// reports them.
void ModuleList::MarkUsbConnected() {
  Guard guard(lock_);
  for (ModuleData& d : records_)
    if ((d.entry->pageFlags & kPageUsbConnect) && InstalledNow(d) && d.selected) d.usbArrived = 1;
}

bool ModuleList::AnyInstalledNowWithFlag(DWORD mask) const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(),
                     [mask](const ModuleData& d) { return (d.entry->pageFlags & mask) && InstalledNow(d); });
}

bool ModuleList::AnyProcessed() const {
  Guard guard(lock_);
  return std::any_of(records_.begin(), records_.end(), [](const ModuleData& d) { return !d.IsGroup() && d.processed; });
}

// Gives 3 when nothing is installed, also for an empty list, 1 when every module but the groups is
// installed, and 2 in between. With a group, 14 installed and 15 not, 1 + 1 falls short of 3
// records, so the answer is 2.
int ModuleList::Summary() const {
  Guard guard(lock_);
  std::size_t groups = 0, installed = 0;
  for (const ModuleData& d : records_) {
    if (d.IsGroup())
      ++groups;
    else if (d.IsInstalled())
      ++installed;
  }
  if (installed == 0) return 3;
  return groups + installed == records_.size() ? 1 : 2;
}

// Product states of real modules stay, as they describe what is on the machine; a group has no
// product, so its state goes back to 0.
void ModuleList::ResetSelections() {
  Guard guard(lock_);
  for (ModuleData& d : records_) {
    d.selected = 0;
    if (d.IsGroup()) d.productState = 0;
  }
}

// Old selections go even when nothing matches, so after a false return nothing is selected and the
// caller can try its next rule. With firstOnly the first match in list order wins.
bool ModuleList::SelectWhere(const std::function<bool(const ModuleData&)>& test, bool firstOnly) {
  Guard guard(lock_);
  // A pass of its own: if records were cleared inside the next loop, a parent standing after its
  // child would lose the mark the child gave it.
  for (ModuleData& d : records_) d.selected = 0;
  bool any = false;
  for (ModuleData& d : records_) {
    if (!test(d)) continue;
    d.selected = 1;
    if (ModuleData* parent = d.entry->parent == -1 ? nullptr : Find(d.entry->parent)) parent->selected = 1;
    any = true;
    if (firstOnly) break;
  }
  return any;
}

}  // namespace rollout
