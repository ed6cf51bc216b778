/*
 * Creates the page object that belongs to a page index. CRolloutApp stores the pages in a vector
 * at the same positions, so these numbers are also the ones used by GoTo, the page rules and the
 * navigation history. Renumbering a case means changing all of those together.
 */
#include "rollout_ui/pages.h"

namespace rollout {

// The caller owns the page. It has no parent and no document yet: CRolloutApp sets the parent
// first and calls OnInitialUpdate afterwards.
std::unique_ptr<CFormInstallerBase> CreatePage(int index) {
  switch (index) {
    // The application creates the menu on its own at start and keeps it; the pages from 1 upwards
    // are built when the user leaves the menu.
    case 0:
      return std::make_unique<CFormSelectMenu>();
    case 1:
      return std::make_unique<CFormAcceptLicense>();
    case 2:
      return std::make_unique<CFormSelectConnection>();
    case 3:
      return std::make_unique<CFormSelectInstallation>();
    case 4:
      return std::make_unique<CFormNetworkInputIP>();
    case 5:
      return std::make_unique<CFormNetworkConfirmInstallation>();
    case 6:
      return std::make_unique<CFormNetworkConfirmInstallationEnd>();
    case 7:
      return std::make_unique<CFormNowInstalling>();
    case 8:
      return std::make_unique<CFormNetworkSetAfterInstallation>();
    // Custom network installations start here or at 30, and custom local ones at 21 or 32, as
    // NextPageAfterInstallation decides.
    case 9:
      return std::make_unique<CFormNetworkSetDriversKind>();
    case 10:
      return std::make_unique<CFormNetworkSetInstallationFolder>();
    case 11:
      return std::make_unique<CFormNetworkSetProgramFolder>();
    case 12:
      return std::make_unique<CFormNetworkSetStartup>();
    case 13:
      return std::make_unique<CFormNetworkMakeShortCut>();
    case 14:
      return std::make_unique<CFormSetting>();
    case 15:
      return std::make_unique<CFormNetworkSelectAddOrUpdate>();
    // AllInstalledPage picks among 16, 20, 27 and 28: the first two when an older version is
    // installed, the others when not.
    case 16:
      return std::make_unique<CFormNetworkConfirmUpdate>();
    case 17:
      return std::make_unique<CFormNetworkSelectAddedDriver>();
    case 18:
      return std::make_unique<CFormLocalSelectAddOrUpdate>();
    case 19:
      return std::make_unique<CFormLocalSelectAddedDriver>();
    case 20:
      return std::make_unique<CFormLocalConfirmUpdate>();
    case 21:
      return std::make_unique<CFormLocalSetDriversKind>();
    case 22:
      return std::make_unique<CFormLocalSetInstallationFolder>();
    case 23:
      return std::make_unique<CFormLocalConfirmInstallation>();
    case 24:
      return std::make_unique<CFormLocalConfirmInstallationEnd>();
    case 25:
      return std::make_unique<CFormLocalConnectUSB>();
    case 26:
      return std::make_unique<CFormConfirmUpdateEnd>();
    case 27:
      return std::make_unique<CFormNetworkConfirmAlreadyInstallation>();
    case 28:
      return std::make_unique<CFormLocalConfirmAlreadyInstallation>();
    case 29:
      return std::make_unique<CFormManual>();
    case 30:
      return std::make_unique<CFormNetworkSetUtilitiesKind>();
    case 31:
      return std::make_unique<CFormNetworkSelectAddedUtility>();
    case 32:
      return std::make_unique<CFormLocalSetUtilitiesKind>();
    case 33:
      return std::make_unique<CFormLocalSelectAddedUtility>();
    case 34:
      return std::make_unique<CFormLocalSetProgramFolder>();
    case 35:
      return std::make_unique<CFormLocalMakeShortCut>();
    // CreatePages stops and reports failure on a null page, so kPageCount must not run past the
    // last case.
    default:
      return nullptr;
  }
}

}  // namespace rollout
