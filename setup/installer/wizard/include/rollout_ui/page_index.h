#pragma once

// The installer's pages by their fixed numbers.
namespace rollout {

enum WizardPageIndex : int {
  kPageSelectMenu = 0,
  kPageAcceptLicense = 1,
  kPageSelectConnection = 2,
  kPageSelectInstallation = 3,
  kPageNetworkInputIP = 4,
  kPageNowInstalling = 7,
  kPageSetting = 14,
  kPageManual = 29,
  kPageCount = 36,
};

}  // namespace rollout
