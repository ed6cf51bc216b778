/*
 * Lets the user type or pick the Start menu folder for the installed programs, with one base class
 * for the network and the local variant. Folder names are collected at construction but put into
 * the list in OnInitialUpdate. The document holds the current choice: picking a row or leaving the
 * edit writes to it at once, and LoadFromDocument shows it again. Next checks the edit, stores it
 * and asks the page rules where to go.
 */
#include "rollout_ui/program_folder_pages.h"

#include <QListWidget>

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/focus_edit.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5021, kBack = 5022, kCancel = 5008;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8114}, {5060, 8130}, {5061, 8131},
                                   {5063, 8132}, {5062, 8133}, {5022, 8002}, {5021, 8003}, {5008, 8004}, {0, 0}};
constexpr ControlPair kNetworkTexts[] = {{5075, 40077}, {5060, 40078}, {5063, 40079}, {5021, 40010},
                                         {5022, 40009}, {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kLocalTexts[] = {{5075, 40177}, {5060, 40178}, {5063, 40179}, {5021, 40010},
                                       {5022, 40009}, {5008, 40011}, {0, 50000},    {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5060, 3}, {5061, 3}, {5063, 3}, {5062, 3}, {0, 0}};

}  // namespace

std::vector<std::u16string> CFormLocalSetProgramFolder::CollectProgramFolders() {
  std::vector<std::u16string> names;
  // Looks in the user's own folder and then in the one shared by all users. A name found in both
  // is listed once.
  for (const platform::Folder folder : {platform::Folder::Programs, platform::Folder::CommonPrograms}) {
    std::error_code error;
    // With the error argument, a folder that cannot be opened yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(platform::KnownFolder(folder), error)) {
      if (!entry.is_directory(error)) continue;
      const std::u16string name = entry.path().filename().u16string();
      // The comparison is exact, so names that differ in case stay separate.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

CFormProgramFolderBase::CFormProgramFolderBase(const char* className, int templateId, bool local)
    : CFormInstallerProgressView(className, templateId, kLayout, local ? kLocalTexts : kNetworkTexts, kFonts),
      local_(local),
      folders_(CFormLocalSetProgramFolder::CollectProgramFolders()) {
  RegisterInstallPageStrings();
  for (int id : {5039, 5040, 5041, 5060, 5063}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  edit_ = new CFocusEdit(this);
  edit_->setObjectName("5061");
  edit_->onKillFocus = [this] { OnFolderTyped(); };
  list_ = new QListWidget(this);
  list_->setObjectName("5062");
  // The list orders its rows itself, so a row number is no index into folders_.
  list_->setSortingEnabled(true);
  // The cast relies on the AddLabel calls above having created these ids as labels.
  static_cast<QLabel*>(Control(5060))->setBuddy(edit_);
  static_cast<QLabel*>(Control(5063))->setBuddy(list_);
  QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnFolderChosen(); });
  // Back need not save, because the two handlers above have already written the choice to the
  // document.
  AddBackButton(*this, false);
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
  AddCancelButton(*this);
}

void CFormProgramFolderBase::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerProgressView::OnInitialUpdate(document);
  // Blocks the list's signals while it fills, so that OnFolderChosen cannot overwrite the
  // document's folder.
  const QSignalBlocker quiet(list_);
  for (const std::u16string& name : folders_) list_->addItem(platform::gui::Q(name));
  // The folders arrive after the document's folder was shown: select its entry now.
  if (document != nullptr) LoadFromDocument();
}

void CFormProgramFolderBase::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

void CFormProgramFolderBase::LoadFromDocument() {
  const std::u16string& folder = GetDocument()->Choices().GetProgramFolder();
  if (folder.empty()) return;
  const QString text = platform::gui::Q(folder);
  edit_->setText(text);
  // Selecting the row must stay silent. OnFolderChosen would replace the document's folder with
  // the row's full text, although the row may match by its beginning alone.
  const QSignalBlocker quiet(list_);
  for (int row = 0; row < list_->count(); ++row) {
    // The first row that begins with the folder wins, whatever the case: "tools" selects "Tools A"
    // ahead of "Tools B". Without a match the text stays in the edit and the selection is
    // unchanged.
    if (list_->item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
      list_->setCurrentRow(row);
      break;
    }
  }
}

std::vector<UINT> CFormProgramFolderBase::GetSteps() { return InstallSteps(local_); }
UINT CFormProgramFolderBase::GetCurrentStep() { return kStepSetup; }

void CFormProgramFolderBase::OnFolderChosen() {
  QListWidgetItem* item = list_->currentItem();
  if (GetDocument() == nullptr || item == nullptr) return;
  GetDocument()->Choices().SetProgramFolder(item->text().toStdU16String().c_str());
  edit_->setText(item->text());
}

void CFormProgramFolderBase::OnFolderTyped() {
  const std::u16string text = edit_->text().toStdU16String();
  // An empty edit does not clear the document; the previous folder stays in force.
  if (GetDocument() != nullptr && !text.empty()) GetDocument()->Choices().SetProgramFolder(text.c_str());
}

void CFormProgramFolderBase::OnNext() {
  // A failed check keeps the user on this page.
  if (GetDocument() == nullptr || !CheckProgramFolderEdit()) return;
  // Enter on the edit leaves it only now.
  OnFolderTyped();
  // The needs are worked out again from the current module list. The page rules get 2 here, where
  // NextPageAfterInstallation passes 0 for the start of the setup pages.
  const SetupNeeds needs = SetupNeedsOf(GetDocument()->Modules().ListOf(local_));
  GoTo(local_ ? LocalSetupPageAfter(needs, 2) : NetworkSetupPageAfter(needs, 2));
}

}  // namespace rollout
