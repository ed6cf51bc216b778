/*
 * Builds the page that leads straight to the update end page, with no setup or progress page in
 * between. The tables tie control numbers to layout strings, texts and fonts; the base class
 * receives them, and the constructor then creates the controls under the same numbers.
 */
#include "rollout_ui/already_installed_pages.h"

#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5005, kBack = 5022;
constexpr int kUpdateEndPage = 26;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8126},
                                   {5022, 8002}, {5005, 8004}, {0, 0}};
// 5039 to 5041 have a place in the layout table but no text here.
constexpr ControlPair kTexts[] = {{5075, 40157}, {5022, 40009}, {5005, 40010}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {0, 0}};
// Only two steps can appear, and FilterSteps may still drop some of them.
constexpr UINT kSteps[] = {kStepConfirmation, kStepInstallationComplete};

}  // namespace

CFormAlreadyInstalledBase::CFormAlreadyInstalledBase(const char* className, int templateId)
    : CFormInstallerProgressView(className, templateId, kLayout, kTexts, kFonts) {
  RegisterInstallPageStrings();
  for (int id : {5039, 5040, 5041}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  AddBackButton(*this, false);
  AddButton<CInstallerMiddleButton>(*this, kNext, [] { GoTo(kUpdateEndPage); });
}

void CFormAlreadyInstalledBase::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack});
  // Next is both the default control and the OK command.
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

std::vector<UINT> CFormAlreadyInstalledBase::GetSteps() { return FilterSteps(kSteps); }
UINT CFormAlreadyInstalledBase::GetCurrentStep() { return kStepConfirmation; }

}  // namespace rollout
