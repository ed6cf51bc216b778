/*
 * Decides which wizard steps apply to the current installation. StepConditionsOf condenses the
 * document into plain values, and FilterStepIds tests each id of a step table against them,
 * keeping the table's order. The filter never touches the document, so conditions must be gathered
 * again after choices change.
 */
#include "rollout_ui/step_filter.h"

#include "rollout/rollout_doc.h"

namespace rollout {

StepConditions StepConditionsOf(CRolloutDoc& document) {
  const InstallChoices& choices = document.Choices();
  const CInstallerModuleManager& modules = document.Modules();
  StepConditions conditions;
  conditions.network = choices.connection == 1;
  conditions.listState = modules.ByConnection().Summary();
  conditions.addOrUpdate = choices.IsUpdateMode();
  conditions.typical = choices.installationType == 0;
  // Network and local modules are asked separately; a device address counts only for a network
  // installation.
  conditions.needsSetupPage = conditions.network
                                  ? modules.NeedsInstallFolder() || modules.NeedsProgramFolder() ||
                                        modules.NeedsStartupChoice() || modules.NeedsShortcutChoice() ||
                                        modules.NeedsDeviceAddress()
                                  : modules.LocalNeedsInstallFolder() || modules.LocalNeedsProgramFolder() ||
                                        modules.LocalNeedsStartupChoice() || modules.LocalNeedsShortcutChoice();
  conditions.anyUpdateAvailable = modules.AnyUpdateAvailable();
  conditions.anyProcessed = modules.AnyProcessed();
  conditions.needsUsbConnection = modules.LocalNeedsUsbConnect() || modules.LocalAwaitsUsbDevice();
  return conditions;
}

namespace {

bool Keeps(UINT step, const StepConditions& c) {
  const bool update = c.addOrUpdate == 1;
  switch (step) {
    case kStepDriverSelection:
      // With addOrUpdate 0, a typical installation drops this step; with 2 it stays, unless
      // listState is 1.
      return !update && c.listState != 1 && !(c.addOrUpdate == 0 && c.typical);
    case kStepSetup:
      return !update && c.needsSetupPage;
    case kStepProgressStatus:
      // In an update, anyProcessed keeps the step even when no update is available any more.
      return update ? c.anyUpdateAvailable || c.anyProcessed : c.listState != 1;
    case kStepConnection:
      return !update && !c.network && c.needsUsbConnection;
    default:
      return true;
  }
}

}  // namespace

std::vector<UINT> FilterStepIds(std::span<const UINT> table, const StepConditions& conditions) {
  std::vector<UINT> kept;
  for (const UINT step : table) {
    if (Keeps(step, conditions)) kept.push_back(step);
  }
  return kept;
}

}  // namespace rollout
