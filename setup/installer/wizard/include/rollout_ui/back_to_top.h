#pragma once

// Back to Top (command 5113) on the end pages: the module selections and new printer names reset,
// the top menu shown, and the other pages dropped so the next install starts from fresh pages.
namespace rollout {

class CFormInstallerBase;
class CInstallerMiddleButton;

// Adds the button as control 5113 of `page`. The page that holds it is among those dropped, so a
// click runs Back to Top once the click has been handled.
CInstallerMiddleButton* AddBackToTopButton(CFormInstallerBase& page);

}  // namespace rollout
