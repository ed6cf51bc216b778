/*
 * Lists modules on three kinds of page: those about to be installed, those already installed with
 * a choice between adding and updating, and those that can be updated. CFormModuleConfirmBase
 * reads the network or the local module list, and the derived pages decide through Lists() which
 * modules appear. The choice between add and update is kept in the document, with one value for
 * each connection, where both the choice page and the update page write it.
 */
#include "rollout_ui/module_confirm_pages.h"

#include <QLabel>
#include <QRadioButton>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/install_list_strings.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kText = 5075, kQuestion = 5076, kBack = 5022, kCancel = 5008;
constexpr int kInstall = 5027, kNext = 5021, kAdd = 5029, kUpdate = 5018, kUpdateInstall = 5030;
constexpr UINT kUpdateHeading = 40159, kLatestInstalled = 40157;

// The install, next and update buttons of the three page kinds share layout string 8003, so the
// forward button sits in the same place on each.
constexpr ControlPair kInstallLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8141},
                                          {5022, 8002}, {5027, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kInstallTexts[] = {{5075, 40156}, {5027, 40014}, {5022, 40009},
                                         {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kNetworkInstallFonts[] = {{5075, 3}, {0, 0}};
constexpr ControlPair kLocalInstallFonts[] = {{5075, 3}, {5039, 3}, {0, 0}};

constexpr ControlPair kChoiceLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8142},
                                         {5076, 8143}, {5029, 8144}, {5018, 8145}, {5022, 8002},
                                         {5021, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kChoiceTexts[] = {{5075, 40160}, {5076, 40158}, {5029, 40161}, {5018, 40162}, {5021, 40010},
                                        {5022, 40009}, {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kChoiceFonts[] = {{5075, 3}, {5076, 3}, {5029, 3}, {5018, 3}, {0, 0}};

constexpr ControlPair kUpdateLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8141},
                                         {5022, 8002}, {5030, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kUpdateTexts[] = {{5075, 40159}, {5030, 40014}, {5022, 40009}, {5008, 40011}, {0, 50000}, {0, 0}};
constexpr ControlPair kUpdateFonts[] = {{5075, 3}, {0, 0}};

constexpr UINT kInstalledSoftwareSteps[] = {kStepConfirmation, kStepProgressStatus, kStepInstallationComplete};

// The heading stays above the list that the same control's rectangle holds.
void AddHeading(QWidget& page) { AddLabel(page, kText, true)->setAlignment(Qt::AlignLeft | Qt::AlignTop); }

}  // namespace

CFormModuleConfirmBase::CFormModuleConfirmBase(const char* className, int templateId, bool local,
                                               std::span<const ControlPair> layout, std::span<const ControlPair> texts,
                                               std::span<const ControlPair> fonts)
    : CFormInstallerConfirmModuleView(className, templateId, layout, texts, fonts), local_(local) {
  RegisterInstallPageStrings();
  RegisterInstallListStrings();
  for (int id : {5039, 5040, 5041}) AddLabel(*this, id);
  AddHeading(*this);
  AddBackButton(*this, false);
  AddCancelButton(*this);
}

void CFormModuleConfirmBase::SetupControls() {
  // With an InstallStep of -1 the list area and the tooltips are not set up. The derived pages
  // call this first and still set up their buttons afterwards.
  if (GetDocument()->Config().InstallStep == -1) return;
  SetListArea(kText);
  SetTooltipControl(kText);
}

ModuleList& CFormModuleConfirmBase::List() { return GetDocument()->Modules().ListOf(local_); }

int CFormModuleConfirmBase::GetItemCount() { return GetDocument() == nullptr ? 0 : static_cast<int>(List().Count()); }

bool CFormModuleConfirmBase::GetItem(int i, UINT& nameId, int& moduleId, int& parentId) {
  ModuleList& list = List();
  moduleId = list.GetIdAt(i);
  nameId = list.GetNameIdAt(i);
  parentId = list.GetParentAt(i);
  // The three outputs are filled even when the result is false, so the return value alone tells
  // whether the module belongs on the page.
  return Lists(moduleId);
}

// The two font tables differ in length, so both branches are made into spans; as plain arrays they
// would decay to pointers and lose their size.
CFormConfirmInstallationBase::CFormConfirmInstallationBase(const char* className, int templateId, bool local)
    : CFormModuleConfirmBase(className, templateId, local, kInstallLayout, kInstallTexts,
                             local ? std::span<const ControlPair>(kLocalInstallFonts)
                                   : std::span<const ControlPair>(kNetworkInstallFonts)) {
  AddButton<CInstallerBlueButton>(*this, kInstall, [] { GoTo(kPageNowInstalling); });
}

void CFormConfirmInstallationBase::SetupControls() {
  CFormModuleConfirmBase::SetupControls();
  SetButtonFonts(*this, {kInstall, kBack, kCancel});
  SetDefaultControl(kInstall);
  SetOkCommand(kInstall);
}

std::vector<UINT> CFormConfirmInstallationBase::GetSteps() { return InstallSteps(IsLocal()); }
UINT CFormConfirmInstallationBase::GetCurrentStep() { return kStepConfirmation; }

// Being selected is not enough: a selected module that isn't installable is left off the list.
bool CFormConfirmInstallationBase::Lists(int id) { return List().GetSelected(id) != 0 && List().IsInstallable(id); }

CFormSelectAddOrUpdateBase::CFormSelectAddOrUpdateBase(const char* className, int templateId, bool local)
    : CFormModuleConfirmBase(className, templateId, local, kChoiceLayout, kChoiceTexts, kChoiceFonts) {
  AddLabel(*this, kQuestion, true);
  add_ = AddRadio(*this, kAdd);
  update_ = AddRadio(*this, kUpdate);
  for (QRadioButton* radio : {add_, update_}) {
    // Qt doesn't emit clicked for setChecked, so LoadFromDocument can set the radios without
    // writing the choice back. The choice is saved before the refresh so that the step panel is
    // brought up to date with the new value in place.
    QObject::connect(radio, &QAbstractButton::clicked, this, [this] {
      SaveToDocument();
      RefreshStepPanel();
    });
  }
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
}

void CFormSelectAddOrUpdateBase::SetupControls() {
  CFormModuleConfirmBase::SetupControls();
  SetButtonFonts(*this, {kNext, kBack, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

// Returns a reference into the document, so assigning to Choice() changes the stored value. The
// document is used unchecked; callers have to make sure there is one.
int& CFormSelectAddOrUpdateBase::Choice() {
  InstallChoices& choices = GetDocument()->Choices();
  return IsLocal() ? choices.localAddOrUpdate : choices.networkAddOrUpdate;
}

void CFormSelectAddOrUpdateBase::LoadFromDocument() {
  // 1 stands for update and 2 for add; another value, such as 0, also shows as add.
  const bool update = Choice() == 1;
  add_->setChecked(!update);
  update_->setChecked(update);
}

bool CFormSelectAddOrUpdateBase::SaveToDocument() {
  if (GetDocument() == nullptr) return false;
  Choice() = update_->isChecked() ? 1 : 2;
  return true;
}

// Loading at each showing keeps the radios in step with the document, whose choice
// CFormConfirmUpdateBase::OnInstall may have changed since.
void CFormSelectAddOrUpdateBase::showEvent(QShowEvent* event) {
  CFormModuleConfirmBase::showEvent(event);
  if (GetDocument() != nullptr) LoadFromDocument();
}

std::vector<UINT> CFormSelectAddOrUpdateBase::GetSteps() { return FilterSteps(kInstalledSoftwareSteps); }
UINT CFormSelectAddOrUpdateBase::GetCurrentStep() { return kStepConfirmation; }

// Installed modules and the groups with an installed member; a local combined driver only when its
// product is of its own printer language.
bool CFormSelectAddOrUpdateBase::Lists(int id) {
  // Groups are tested first because a group can be listed without being installed itself. After
  // that, an installed id 7 also needs MatchesInstalledPdl on the local page, while on the network
  // page being installed is enough.
  const ModuleList& list = List();
  if (list.IsAnyChildInstalled(id)) return true;
  if (!list.IsInstalled(id)) return false;
  return !IsLocal() || (id != 7 && id != 8) || GetDocument()->Modules().MatchesInstalledPdl(id);
}

void CFormSelectAddOrUpdateBase::OnNext() {
  // Saves even if no radio was clicked: a stored 0 shows as add and becomes 2 here, so
  // AddOrUpdateNext gets a definite choice. Without a document nothing happens.
  if (!SaveToDocument()) return;
  GoTo(AddOrUpdateNext(List(), !IsLocal(), GetDocument()->Config().InstallStep, Choice()));
}

CFormConfirmUpdateBase::CFormConfirmUpdateBase(const char* className, int templateId, bool local)
    : CFormModuleConfirmBase(className, templateId, local, kUpdateLayout, kUpdateTexts, kUpdateFonts) {
  AddButton<CInstallerBlueButton>(*this, kUpdateInstall, [this] { OnInstall(); });
}

void CFormConfirmUpdateBase::SetupControls() {
  CFormModuleConfirmBase::SetupControls();
  SetButtonFonts(*this, {kUpdateInstall, kBack, kCancel});
  SetDefaultControl(kUpdateInstall);
  SetOkCommand(kUpdateInstall);
}

// On a local connection an empty update shows no progress step.
std::vector<UINT> CFormConfirmUpdateBase::GetSteps() {
  std::vector<UINT> steps = FilterSteps(kInstalledSoftwareSteps);
  // The steps are built anew at each call, so the progress step comes back once the list is no
  // longer empty.
  if (IsLocal() && GetDocument() != nullptr && CountListedItems() == 0) std::erase(steps, kStepProgressStatus);
  return steps;
}
UINT CFormConfirmUpdateBase::GetCurrentStep() { return kStepConfirmation; }

bool CFormConfirmUpdateBase::Lists(int id) { return List().IsUpdatable(id); }

// With nothing to update the network page says the latest software is installed; the local one
// keeps its heading above the empty list.
void CFormConfirmUpdateBase::showEvent(QShowEvent* event) {
  CFormModuleConfirmBase::showEvent(event);
  if (GetDocument() == nullptr) return;
  // The text is set at each showing in either case, so the message for an empty list is replaced
  // once there are updates.
  const UINT text = !IsLocal() && CountListedItems() == 0 ? kLatestInstalled : kUpdateHeading;
  static_cast<QLabel*>(Control(kText))->setText(platform::gui::Q(CLrcReader::LoadString(text)));
}

void CFormConfirmUpdateBase::OnInstall() {
  if (GetDocument() == nullptr) return;
  // Stores 1, the value for update, for this connection, whatever was chosen before.
  InstallChoices& choices = GetDocument()->Choices();
  (IsLocal() ? choices.localAddOrUpdate : choices.networkAddOrUpdate) = 1;
  GoTo(UpdateInstallNext(static_cast<std::size_t>(CountListedItems())));
}

}  // namespace rollout
