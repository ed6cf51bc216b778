/*
 * Lets the user tick the modules to install, for either the network or the local connection. The
 * row methods, GetItem, GetItemState and SetItemState, work on one module list, which List() picks
 * by local_, so a tick goes straight into the document. Next saves the page and has
 * ModuleChoiceNext turn the selection into either a page to go to or a message.
 */
#include "rollout_ui/module_choice_pages.h"

#include "platform/message_box.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5021, kBack = 5022, kCancel = 5008, kIcon = 5004;

constexpr ControlPair kLayout[] = {{5022, 8002}, {5021, 8003}, {5008, 8004}, {5092, 8134}, {5004, 8135}, {0, 0}};
constexpr ControlPair kTexts[] = {{5021, 40010}, {5022, 40009}, {5008, 40011}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5092, 3}, {0, 0}};

}  // namespace

CFormModuleChoiceBase::CFormModuleChoiceBase(const char* className, int templateId, bool local, int step,
                                             int utilityPage, bool localAdded)
    : CFormInstallerCustomModuleView(className, templateId, step, kLayout, kTexts, kFonts),
      local_(local),
      step_(step),
      utilityPage_(utilityPage),
      localAdded_(localAdded) {
  RegisterInstallPageStrings();
  AddLabel(*this, 5092, true);
  AddButton<CInstallerIcon>(*this, kIcon, {});
  AddBackButton(*this, false);
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
  AddCancelButton(*this);
}

void CFormModuleChoiceBase::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

ModuleList& CFormModuleChoiceBase::List() { return GetDocument()->Modules().ListOf(local_); }

std::vector<UINT> CFormModuleChoiceBase::GetSteps() { return InstallSteps(local_); }
UINT CFormModuleChoiceBase::GetCurrentStep() { return kStepDriverSelection; }

// GetItem and GetItemState use the document unchecked, so a page without one has to report zero
// rows.
int CFormModuleChoiceBase::GetItemCount() { return GetDocument() == nullptr ? 0 : static_cast<int>(List().Count()); }

bool CFormModuleChoiceBase::GetItem(int i, UINT& nameId, UINT& descriptionId, int& moduleId, int& parentId) {
  ModuleList& list = List();
  const int installStep = GetDocument()->Config().InstallStep;
  // An InstallStep of -1 turns this filter off. Otherwise a module is left out unless it belongs
  // to this page's step: with step_ 2, a module of step 1 gives false and the output arguments
  // stay untouched.
  if (installStep != -1 && list.GetInstallStep(list.GetIdAt(i), installStep) != step_) return false;
  nameId = list.GetNameIdAt(i);
  descriptionId = list.GetDescriptionIdAt(i);
  moduleId = list.GetIdAt(i);
  parentId = list.GetParentAt(i);
  return true;
}

bool CFormModuleChoiceBase::GetItemState(int i, bool& checked, bool& enabled) {
  CInstallerModuleManager& modules = GetDocument()->Modules();
  const ItemState state =
      ModuleRowState(List(), i, localAdded_, [&modules](int id) { return modules.MatchesInstalledPdl(id); });
  checked = state.checked;
  enabled = state.enabled;
  return true;
}

void CFormModuleChoiceBase::SetItemState(int moduleId, bool checked) { List().SetSelected(moduleId, checked ? 1 : 0); }

void CFormModuleChoiceBase::OnNext() {
  if (GetDocument() == nullptr) return;
  // Saving comes first because ModuleChoiceNext decides from the list's selection.
  SaveToDocument();
  const PageMove move = ModuleChoiceNext(List(), !local_, GetDocument()->Config().InstallStep, utilityPage_);
  // A negative page means the user can't go on: the message is shown and the page stays open.
  if (move.page < 0) {
    ShowMessage(move.message, MB_OK);
    return;
  }
  GoTo(move.page);
}

}  // namespace rollout
