#pragma once

// Which steps of a page's step table apply to the user's current choices.
#include <span>
#include <vector>

#include "platform/types.h"

namespace rollout {

class CRolloutDoc;

inline constexpr UINT kStepDriverSelection = 40025;
inline constexpr UINT kStepSetup = 40026;
inline constexpr UINT kStepConfirmation = 40027;
inline constexpr UINT kStepProgressStatus = 40028;
inline constexpr UINT kStepConnection = 40029;
inline constexpr UINT kStepInstallationComplete = 40030;

// The step tables of the installation pages: the network pages leave out "Connection".
inline constexpr UINT kNetworkInstallSteps[] = {kStepDriverSelection, kStepSetup, kStepConfirmation,
                                                kStepProgressStatus, kStepInstallationComplete};
inline constexpr UINT kLocalInstallSteps[] = {kStepDriverSelection, kStepSetup,      kStepConfirmation,
                                              kStepProgressStatus,  kStepConnection, kStepInstallationComplete};

struct StepConditions {
  int listState = 3;    // the chosen connection's module list: 1 all installed, 2 some, 3 none
  int addOrUpdate = 0;  // 0 none, 1 update, 2 add
  bool network = false;
  bool typical = true;
  bool needsSetupPage = false;  // folder, program folder, start-up, shortcut (or address) pages
  bool anyUpdateAvailable = false;
  bool anyProcessed = false;
  bool needsUsbConnection = false;  // the USB connect page, or a module awaiting its device
};

StepConditions StepConditionsOf(CRolloutDoc& document);
std::vector<UINT> FilterStepIds(std::span<const UINT> table, const StepConditions& conditions);

}  // namespace rollout
