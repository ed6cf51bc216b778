#pragma once

// Where the network and local installation pages lead, as plain functions of the document and its
// module lists: the setup page chain, Next on the driver and utility lists, the add-or-update
// choice, the update confirmation, and whether the network end page leads to the settings page.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace rollout {

class CRolloutDoc;
class ModuleList;

inline constexpr UINT kTextSelectSomething = 40008;

// The setup pages that the list's pending modules (selected, not installed) ask for.
struct SetupNeeds {
  bool installFolder = false, programFolder = false, startup = false, shortcut = false, deviceAddress = false;
};
SetupNeeds SetupNeedsOf(const ModuleList& list);

// The first setup page after chain position `order` (0: from the start) whose need holds.
// Network: 10 folder, 11 program folder, 12 start-up, 13 shortcuts, 4 address, then 5.
// Local: 22 folder, 34 program folder, 35 shortcuts, then 23; no start-up or address page.
int NetworkSetupPageAfter(const SetupNeeds& needs, int order);
int LocalSetupPageAfter(const SetupNeeds& needs, int order);

// The page to go to, or -1 to stay and show `message` (when not 0).
struct PageMove {
  int page = -1;
  UINT message = 0;
};

// Next on a driver or utility list. `utilityPage` is the utility page a driver page leads to when
// the media's InstallStep (-1 unset) puts an installable utility in step 2; 0 on a utility page.
PageMove ModuleChoiceNext(const ModuleList& list, bool network, int installStep, int utilityPage);
// Next on the add-or-update page: `choice` 1 update, 2 add.
int AddOrUpdateNext(const ModuleList& list, bool network, int installStep, int choice);
// "Install" on the update confirmation: the installing page, or the update end page with nothing
// listed.
int UpdateInstallNext(std::size_t listedItems);

// The rows of a driver (step 1) or utility (step 2) list: every module of the list, or with the
// media's InstallStep set only those of that install step.
std::vector<std::size_t> ModuleRowsOfStep(const ModuleList& list, int installStep, int step);

// A row's check box on a driver or utility list. The lists that add to installed software on a
// local connection (`localAdded`) show an installed combined driver checked only when its product
// is of its own printer language (`matchesInstalledPdl`), and enable every installable module; the
// others show installed modules checked and enable the installable ones that are not installed.
struct ItemState {
  bool checked = false, enabled = false;
};
ItemState ModuleRowState(const ModuleList& list, std::size_t index, bool localAdded,
                         const std::function<bool(int id)>& matchesInstalledPdl);

// Whether the network end page leads to the post-install settings page: a module with the settings
// page flag installed in this run, the user authentication library loaded, a model that
// authenticates users, and a new printer, or only new fax printers with the device monitor
// installed in this run.
bool CanShowSettings(CRolloutDoc& document);

}  // namespace rollout
