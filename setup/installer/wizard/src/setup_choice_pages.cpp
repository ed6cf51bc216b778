/*
 * Runs the wizard pages that record, for each selected module the page applies to, a startup
 * choice or a shortcut choice. One base class does the work, and the three concrete pages pass it
 * nothing but constructor arguments: texts, page flag, local or network list, and position in the
 * page chain. Rows and tick marks are read from the document's module list and ticks are written
 * back to it, so the page keeps no copy of its own. Next saves the page, then lets the page rules
 * choose where to go from the needs of that same list.
 */
#include "rollout_ui/setup_choice_pages.h"

#include "rollout/rollout_doc.h"
#include "rollout_ui/install_list_strings.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5021, kBack = 5022, kCancel = 5008;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8114},
                                   {5022, 8002}, {5021, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {0, 0}};
constexpr ControlPair kStartupTexts[] = {{5075, 40080}, {5021, 40010}, {5022, 40009},
                                         {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kShortcutTexts[] = {{5075, 40081}, {5021, 40010}, {5022, 40009},
                                          {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kLocalShortcutTexts[] = {{5075, 40180}, {5021, 40010}, {5022, 40009},
                                               {5008, 40011}, {0, 50000},    {0, 0}};

}  // namespace

CFormSetupChoiceBase::CFormSetupChoiceBase(const char* className, int templateId, bool local, DWORD pageFlag,
                                           int chainOrder, std::span<const ControlPair> texts)
    : CFormInstallerCustomModuleView(className, templateId, 1, kLayout, texts, kFonts),
      local_(local),
      pageFlag_(pageFlag),
      chainOrder_(chainOrder) {
  RegisterInstallPageStrings();
  RegisterInstallListStrings();
  for (int id : {5039, 5040, 5041}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  AddBackButton(*this, true);
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
  AddCancelButton(*this);
}

void CFormSetupChoiceBase::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

ModuleList& CFormSetupChoiceBase::List() { return GetDocument()->Modules().ListOf(local_); }

std::vector<UINT> CFormSetupChoiceBase::GetSteps() { return InstallSteps(local_); }
UINT CFormSetupChoiceBase::GetCurrentStep() { return kStepSetup; }

// Counts the whole module list, not just the rows that apply here; GetItem does the filtering, so
// both must use the same indexes.
int CFormSetupChoiceBase::GetItemCount() { return GetDocument() == nullptr ? 0 : static_cast<int>(List().Count()); }

// Returns false, leaving the outputs untouched, when module i is not selected or lacks this page's
// flag.
bool CFormSetupChoiceBase::GetItem(int i, UINT& nameId, UINT& descriptionId, int& moduleId, int&) {
  const ModuleList& list = List();
  const int id = list.GetIdAt(i);
  if (!list.IsSelectedWithFlag(id, pageFlag_)) return false;
  nameId = list.GetNameIdAt(i);
  descriptionId = 0;
  moduleId = id;
  return true;
}

bool CFormSetupChoiceBase::GetItemState(int i, bool& checked, bool& enabled) {
  const std::optional<ModuleData> record = List().Record(List().GetIdAt(i));
  if (!record) return false;
  // Any nonzero stored choice shows as ticked, though SetItemState writes only 0 or 1.
  checked = (pageFlag_ == kPageStartup ? record->startupChoice : record->shortcutChoice) != 0;
  enabled = true;
  return true;
}

// Takes a module id, whereas GetItemState takes an index into the list.
void CFormSetupChoiceBase::SetItemState(int moduleId, bool checked) {
  if (pageFlag_ == kPageStartup)
    List().SetStartupChoice(moduleId, checked ? 1 : 0);
  else
    List().SetShortcutChoice(moduleId, checked ? 1 : 0);
}

// The pending modules may have changed since the page was last shown.
void CFormSetupChoiceBase::showEvent(QShowEvent* event) {
  // The check comes first because List() dereferences the document.
  if (GetDocument() != nullptr) BuildList(false, 0);
  CFormInstallerCustomModuleView::showEvent(event);
}

void CFormSetupChoiceBase::OnNext() {
  if (GetDocument() == nullptr) return;
  // Saving must precede SetupNeedsOf, which reads the list that holds the choices.
  SaveToDocument();
  const SetupNeeds needs = SetupNeedsOf(List());
  GoTo(local_ ? LocalSetupPageAfter(needs, chainOrder_) : NetworkSetupPageAfter(needs, chainOrder_));
}

// The order 3 goes to NetworkSetupPageAfter, as does the 4 of the network shortcut page; the local
// page's 3 goes to LocalSetupPageAfter, so the equal numbers do not clash.
CFormNetworkSetStartup::CFormNetworkSetStartup()
    : CFormSetupChoiceBase("CFormNetworkSetStartup", 216, false, kPageStartup, 3, kStartupTexts) {}
CFormNetworkMakeShortCut::CFormNetworkMakeShortCut()
    : CFormSetupChoiceBase("CFormNetworkMakeShortCut", 217, false, kPageShortcut, 4, kShortcutTexts) {}
CFormLocalMakeShortCut::CFormLocalMakeShortCut()
    : CFormSetupChoiceBase("CFormLocalMakeShortCut", 245, true, kPageShortcut, 3, kLocalShortcutTexts) {}

}  // namespace rollout
