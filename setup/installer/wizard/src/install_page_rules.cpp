/*
 * Works out which wizard page comes next and how module rows appear, from the module list and the
 * document. SetupNeedsOf reduces the selected modules to a set of needed pages, and the two chain
 * functions walk those needs in a fixed order. The Next rules choose between such a chain and the
 * list pages. Nothing here navigates or keeps state: callers act on the returned values.
 */
#include "rollout_ui/install_page_rules.h"

#include <iterator>

#include "rollout/rollout_doc.h"
#include "rollout_ui/page_index.h"

namespace rollout {
namespace {

constexpr int kDeviceMonitor = 14;

}  // namespace

SetupNeeds SetupNeedsOf(const ModuleList& list) {
  return {.installFolder = list.AnySelectedWithFlag(kPageInstallFolder),
          .programFolder = list.AnySelectedWithFlag(kPageProgramFolder),
          .startup = list.AnySelectedWithFlag(kPageStartup),
          .shortcut = list.AnySelectedWithFlag(kPageShortcut),
          .deviceAddress = list.AnySelectedWithFlag(kPageDeviceAddress)};
}

// Returns the first needed page at or after position order, so a page passes its own position plus
// one. With only startup and device address needed, order 1 gives 12 and order 3 gives
// kPageNetworkInputIP. When nothing is left the result is 5.
int NetworkSetupPageAfter(const SetupNeeds& needs, int order) {
  const struct {
    bool needed;
    int page;
  } chain[] = {{needs.installFolder, 10},
               {needs.programFolder, 11},
               {needs.startup, 12},
               {needs.shortcut, 13},
               {needs.deviceAddress, kPageNetworkInputIP}};
  for (int k = order; k < static_cast<int>(std::size(chain)); ++k) {
    if (chain[k].needed) return chain[k].page;
  }
  return 5;
}

// This chain has no startup or device address entry, so positions differ from the network one: 2
// is the shortcut page here but the startup page there.
int LocalSetupPageAfter(const SetupNeeds& needs, int order) {
  const struct {
    bool needed;
    int page;
  } chain[] = {{needs.installFolder, 22}, {needs.programFolder, 34}, {needs.shortcut, 35}};
  for (int k = order; k < static_cast<int>(std::size(chain)); ++k) {
    if (chain[k].needed) return chain[k].page;
  }
  return 23;
}

// Installable modules of step 2 lead to the utility page even when nothing is selected. A
// utilityPage of 0 or an installStep of -1 turns that off, and then an empty selection gives page
// -1 with a message.
PageMove ModuleChoiceNext(const ModuleList& list, bool network, int installStep, int utilityPage) {
  if (utilityPage != 0 && installStep != -1 && list.HasInstallableInStep(2, installStep)) return {utilityPage};
  if (list.CountSelected() == 0) return {-1, kTextSelectSomething};
  const SetupNeeds needs = SetupNeedsOf(list);
  return {network ? NetworkSetupPageAfter(needs, 0) : LocalSetupPageAfter(needs, 0)};
}

int AddOrUpdateNext(const ModuleList& list, bool network, int installStep, int choice) {
  const int alreadyInstalled = network ? 27 : 28;
  if (choice == 1) return list.HasOlderInstalled() ? (network ? 16 : 20) : alreadyInstalled;
  if (!list.HasInstallable()) return alreadyInstalled;
  // The step 2 page is chosen only when step 2 has installable modules and step 1 has none. If
  // neither step has any, the step 1 page is used.
  if (installStep == -1 || list.HasInstallableInStep(1, installStep) || !list.HasInstallableInStep(2, installStep))
    return network ? 17 : 19;
  return network ? 31 : 33;
}

int UpdateInstallNext(std::size_t listedItems) { return listedItems > 0 ? kPageNowInstalling : 26; }

// Returns positions in the list, not module ids. An installStep of -1 puts every row in the
// result, whatever the step.
std::vector<std::size_t> ModuleRowsOfStep(const ModuleList& list, int installStep, int step) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (installStep == -1 || list.GetInstallStep(list.GetIdAt(i), installStep) == step) rows.push_back(i);
  }
  return rows;
}

ItemState ModuleRowState(const ModuleList& list, std::size_t index, bool localAdded,
                         const std::function<bool(int id)>& matchesInstalledPdl) {
  const int id = list.GetIdAt(index);
  const bool selected = list.GetSelected(id) != 0;
  const bool installed = list.IsInstalledAt(index);
  // For localAdded, being installed sets the first value only if the callback matches, and does
  // not clear the second. Otherwise an installed, unselected module gives {true, false}.
  if (localAdded) return {selected || (installed && matchesInstalledPdl(id)), list.IsInstallableAt(index)};
  return {installed || selected, !installed && list.IsInstallableAt(index)};
}

bool CanShowSettings(CRolloutDoc& document) {
  CInstallerModuleManager& modules = document.Modules();
  if (!modules.NetworkInstalledWithSettings() || document.Authentication().Module() == nullptr) return false;
  const auto* device = document.Config().DeviceAt(document.Devices().GetSelectedIndex());
  // A selected index that yields no device ends here, as does a device without user
  // authentication.
  if (device == nullptr || device->userAuthenticate == 0) return false;
  const InstallChoices& choices = document.Choices();
  if (!choices.GetNewPrinterName(0).empty()) return true;
  // A new printer name is enough by itself, but a fax printer name counts only if the device
  // monitor was both selected and installed in this run.
  return !choices.GetNewFaxPrinterName(0).empty() && modules.IsSelected(kDeviceMonitor) &&
         modules.ByConnection().WasInstalledNow(kDeviceMonitor);
}

}  // namespace rollout
