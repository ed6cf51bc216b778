/*
 * Ends a network or local installation and decides where Finish leads. The shared base builds the
 * controls and offers the return to the top when the configuration asks for it. The local page
 * leaves the wizard on Finish, while the network page first goes on to the settings page if
 * CanShowSettings allows it. The network page uses that same test to hide the return button, so
 * the user is not led away while settings are still to come.
 */
#include "rollout_ui/install_end_pages.h"

#include "rollout/manual.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/rollout_app.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kFinish = 5005, kBackToTop = 5113;
constexpr int kSettingsPage = 8;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8126},
                                   {5113, 8003}, {5005, 8004}, {0, 0}};
constexpr ControlPair kTexts[] = {{5075, 40154}, {5005, 40012}, {5113, 40183}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {0, 0}};

}  // namespace

CFormInstallEndBase::CFormInstallEndBase(const char* className, int templateId)
    : CFormInstallerProgressView(className, templateId, kLayout, kTexts, kFonts) {
  RegisterInstallPageStrings();
  for (int id : {5039, 5040, 5041}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  AddButton<CInstallerMiddleButton>(*this, kFinish, [this] { OnFinish(); });
  AddButton<CInstallerMiddleButton>(*this, kBackToTop, [this] { OnBackToTop(); });
}

void CFormInstallEndBase::SetupControls() {
  SetButtonFonts(*this, {kFinish, kBackToTop});
  SetOkCommand(kFinish);
  // Sets the starting visibility; the network page works it out again each time it is shown.
  Control(kBackToTop)->setVisible(OffersBackToTop());
}

// A missing document or a BackToTop of 0 or less means the button is not offered.
bool CFormInstallEndBase::OffersBackToTop() {
  return GetDocument() != nullptr && GetDocument()->Config().BackToTop > 0;
}

std::vector<UINT> CFormInstallEndBase::GetSteps() { return FilterSteps(kLocalInstallSteps); }
UINT CFormInstallEndBase::GetCurrentStep() { return kStepInstallationComplete; }

// The application object does the navigation, so without a current one the click has no effect.
void CFormInstallEndBase::OnBackToTop() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->BackToTop();
}

CFormNetworkConfirmInstallationEnd::CFormNetworkConfirmInstallationEnd()
    : CFormInstallEndBase("CFormNetworkConfirmInstallationEnd", 211) {}

// The base test must stay first: it is what proves the document exists before it is dereferenced.
bool CFormNetworkConfirmInstallationEnd::OffersBackToTop() {
  return CFormInstallEndBase::OffersBackToTop() && !CanShowSettings(*GetDocument());
}

// CanShowSettings depends on the selected device and on what was installed, which can change after
// SetupControls has run. Without a document the earlier visibility stays.
void CFormNetworkConfirmInstallationEnd::showEvent(QShowEvent* event) {
  CFormInstallEndBase::showEvent(event);
  if (GetDocument() != nullptr) Control(kBackToTop)->setVisible(OffersBackToTop());
}

// The libraries are copied before the move because the settings page needs them. A null manager
// skips the copy but not the move.
void CFormNetworkConfirmInstallationEnd::OnFinish() {
  if (GetDocument() != nullptr && CanShowSettings(*GetDocument())) {
    // The settings page talks to the device through the command libraries in the system folder.
    if (CManualManager* files = GetDocument()->Manuals()) files->CopyCommandLibraries();
    GoTo(kSettingsPage);
    return;
  }
  ExitWizard();
}

CFormLocalConfirmInstallationEnd::CFormLocalConfirmInstallationEnd()
    : CFormInstallEndBase("CFormLocalConfirmInstallationEnd", 230) {}

void CFormLocalConfirmInstallationEnd::SetupControls() {
  // The base has already made Finish the OK command; this adds it as the default control.
  CFormInstallEndBase::SetupControls();
  SetDefaultControl(kFinish);
}

void CFormLocalConfirmInstallationEnd::OnFinish() { ExitWizard(); }

}  // namespace rollout
