/*
 * Lets the user type or browse for the installation folder, with one base class serving both
 * network and local installs. The local_ flag picks the texts, the stored folder, the module list
 * and the chain of pages that follows. A browsed folder is stored at once, while typed text is
 * stored by SaveToDocument, which OnNext calls before it moves on.
 */
#include "rollout_ui/install_folder_pages.h"

#include <QLineEdit>

#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5021, kBack = 5022, kCancel = 5008, kBrowse = 5014;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8114}, {5065, 8127}, {5042, 8128},
                                   {5014, 8129}, {5022, 8002}, {5021, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kNetworkTexts[] = {{5075, 40075}, {5065, 40076}, {5014, 40019}, {5021, 40010},
                                         {5022, 40009}, {5008, 40011}, {0, 50000},    {0, 0}};
// Differs from the network table only in the ids of the heading and the folder label. Both sets of
// ids carry the same words, so a change of wording has to be made twice.
constexpr ControlPair kLocalTexts[] = {{5075, 40092}, {5065, 40093}, {5014, 40019}, {5021, 40010},
                                       {5022, 40009}, {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5065, 3}, {5042, 3}, {0, 0}};

}  // namespace

// The text table is picked by the parameter, since local_ is not yet initialised while the base
// class is being built.
CFormInstallFolderBase::CFormInstallFolderBase(const char* className, int templateId, bool local)
    : CFormInstallerProgressView(className, templateId, kLayout, local ? kLocalTexts : kNetworkTexts, kFonts),
      local_(local) {
  RegisterInstallPageStrings();
  for (int id : {5039, 5040, 5041, 5065}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  edit_ = new QLineEdit(this);
  // The edit is created by hand, so it is given its control id as object name, as JoinPage does
  // for buttons.
  edit_->setObjectName("5042");
  // The cast relies on 5065 having been added as a label above, so this must follow the loop.
  static_cast<QLabel*>(Control(5065))->setBuddy(edit_);
  AddBackButton(*this, false);
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
  AddCancelButton(*this);
  AddButton<CInstallerShortButton>(*this, kBrowse, [this] { OnBrowse(); });
}

void CFormInstallFolderBase::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack, kCancel, kBrowse});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

// Needs a document, as StoreFolder does; OnNext and OnBrowse check for one first.
std::u16string CFormInstallFolderBase::StoredFolder() {
  const InstallChoices& choices = GetDocument()->Choices();
  return local_ ? choices.GetLocalInstallFolder() : choices.GetInstallFolder();
}

void CFormInstallFolderBase::StoreFolder(const std::u16string& folder) {
  InstallChoices& choices = GetDocument()->Choices();
  if (local_) {
    choices.SetLocalInstallFolder(folder.c_str());
  } else {
    choices.SetNetworkInstallFolder(folder.c_str());
  }
}

void CFormInstallFolderBase::LoadFromDocument() {
  const std::u16string folder = StoredFolder();
  // An empty stored folder leaves the edit's present text alone.
  if (!folder.empty()) edit_->setText(platform::gui::Q(folder));
}

// Empty text is not stored but still counts as success, so the earlier choice stays in force.
bool CFormInstallFolderBase::SaveToDocument() {
  if (GetDocument() == nullptr) return false;
  const std::u16string text = edit_->text().toStdU16String();
  if (!text.empty()) StoreFolder(text);
  return true;
}

std::vector<UINT> CFormInstallFolderBase::GetSteps() { return InstallSteps(local_); }
UINT CFormInstallFolderBase::GetCurrentStep() { return kStepSetup; }

// The folder is checked before it is saved, so a rejected one never reaches the choices. Order 1
// skips the first chain entry, which is the folder page itself. A local install that needs
// shortcuts but no program folder goes to page 35, and one that needs neither goes to 23.
void CFormInstallFolderBase::OnNext() {
  if (GetDocument() == nullptr || !CheckInstallFolderEdit() || !SaveToDocument()) return;
  const SetupNeeds needs = SetupNeedsOf(GetDocument()->Modules().ListOf(local_));
  GoTo(local_ ? LocalSetupPageAfter(needs, 1) : NetworkSetupPageAfter(needs, 1));
}

void CFormInstallFolderBase::OnBrowse() {
  if (GetDocument() == nullptr) return;
  // The dialog is given the stored folder, not text typed since. An empty result changes neither
  // the choices nor the edit.
  const std::u16string chosen = BrowseForFolder(StoredFolder());
  if (chosen.empty()) return;
  StoreFolder(chosen);
  edit_->setText(platform::gui::Q(chosen));
}

}  // namespace rollout
