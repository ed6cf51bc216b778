/*
 * Shows the outcome of an update, offers a restart when modules were processed, and ends the
 * installer. Each show or hide reloads the page from the document, which holds the restart choice;
 * the radio buttons are written back to it only by SaveToDocument. Finish saves first, then
 * restarts Windows if modules ran and the choice asks for it, and finally leaves the application.
 */
#include "rollout_ui/update_end_page.h"

#include <QLabel>
#include <QRadioButton>

#include "platform/error.h"
#include "platform/exit_windows.h"
#include "platform/string_table.h"
#include "rollout/os_code.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kFinish = 5005, kResult = 5075, kNow = 5100, kLater = 5101;
constexpr DWORD kOSCode9x = 0x100;

// Pairs a control id with the id of the string that places it: Finish, 5005, uses 8007, which is
// "630,540,140,30" in kStrings.
constexpr ControlPair kLayout[] = {{5005, 8007}, {5039, 8094}, {5075, 8095}, {5040, 8096},
                                   {5041, 8097}, {5100, 8214}, {5101, 8215}, {0, 0}};
constexpr ControlPair kTexts[] = {{5005, 40012}, {5100, 40144}, {5101, 40145}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5100, 3}, {5101, 3}, {0, 0}};
constexpr UINT kSteps[] = {40027, 40028, 40030};

const platform::StringTableEntry kStrings[] = {
    {8007, u"630,540,140,30"},
    {8094, u"331,95,420,410"},
    {8095, u"350,120,380,90"},
    {8096, u"331,90,420,2"},
    {8097, u"331,506,420,2"},
    {8214, u"350,230,380,24"},
    {8215, u"350,270,380,24"},
    {40012, u"Finish"},
    {40144, u"Reboot at once"},
    {40145, u"Reboot later"},
    {40155, u"Update Complete."},
    {40163, u"To complete the updating, please restart your computer."},
    {40164,
     u"The software was not installed by update processing normally.\nWhen you restart the computer, update "
     u"process of software is retried automatically."},
    {40165,
     u"The software was not installed by update processing normally.\nPlease retry updating the sofftware "
     u"manually, after you restart the computer."},
};

}  // namespace

CFormConfirmUpdateEnd::CFormConfirmUpdateEnd()
    : CFormInstallerProgressView("CFormConfirmUpdateEnd", 232, kLayout, kTexts, kFonts) {
  // Being static, the table is registered when the first page is constructed and stays registered
  // for later ones.
  static const platform::ModuleStringTable strings(kStrings);
  for (int id : {5039, 5040, 5041, kResult}) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    label->setWordWrap(id == kResult);
  }
  now_ = new QRadioButton(this);
  now_->setObjectName(QString::number(kNow));
  later_ = new QRadioButton(this);
  later_->setObjectName(QString::number(kLater));
  auto* finish = new CInstallerMiddleButton;
  finish->Attach(kFinish, this);
  QObject::connect(finish, &QAbstractButton::clicked, this, [this] { OnFinish(); });
}

void CFormConfirmUpdateEnd::SetupControls() {
  SetButtonFont(static_cast<CCustomBitmapButton*>(Control(kFinish)), 1);
  SetDefaultControl(kFinish);
  SetOkCommand(kFinish);
}

std::vector<UINT> CFormConfirmUpdateEnd::GetSteps() { return FilterSteps(kSteps); }

// Asks only the list of the current connection type, 1 being network. The document must exist, so
// callers check it first.
bool CFormConfirmUpdateEnd::ModuleRan() {
  CInstallerModuleManager& modules = GetDocument()->Modules();
  return GetDocument()->Choices().connection == 1 ? modules.NetworkAnyProcessed() : modules.LocalAnyProcessed();
}

// The page shows what the document holds whenever it is shown or hidden.
void CFormConfirmUpdateEnd::showEvent(QShowEvent* event) {
  CFormInstallerProgressView::showEvent(event);
  if (GetDocument() != nullptr) LoadFromDocument();
}

void CFormConfirmUpdateEnd::hideEvent(QHideEvent* event) {
  CFormInstallerProgressView::hideEvent(event);
  if (GetDocument() != nullptr) LoadFromDocument();
}

void CFormConfirmUpdateEnd::LoadFromDocument() {
  const CRolloutApp* app = CRolloutApp::Current();
  if (!ModuleRan() || (app != nullptr && app->ReturnedToTop())) {
    now_->hide();
    later_->hide();
    SetControlText(40155, Control(kResult));
    return;
  }
  const bool restart = GetDocument()->RestartNow();
  // Qt makes radio buttons with the same parent exclusive, and a checked one cannot simply be
  // unchecked. When restart is false and now_ was checked, it is the next call, checking later_,
  // that clears it.
  now_->setChecked(restart);
  later_->setChecked(!restart);
  now_->show();
  later_->show();
  CInstallerModuleManager& modules = GetDocument()->Modules();
  const ModuleList& list = GetDocument()->Choices().connection == 1 ? modules.NetworkList() : modules.LocalList();
  int retried = 0;
  const bool accepted = modules.CheckInstallResults(list, &retried);
  // The retry count matters only for accepted results: accepted with 2 retries gives 40164,
  // accepted with 0 gives 40163, and not accepted gives 40165 whatever the count.
  SetControlText(accepted ? (retried != 0 ? 40164 : 40163) : 40165, Control(kResult));
}

bool CFormConfirmUpdateEnd::SaveToDocument() {
  GetDocument()->SetRestartNow(now_->isChecked());
  return true;
}

void CFormConfirmUpdateEnd::OnFinish() {
  if (GetDocument() != nullptr) {
    // RestartNow() below reads the document, so the button state has to be stored before it is
    // asked.
    SaveToDocument();
    if (ModuleRan() && GetDocument()->RestartNow()) RestartWindows();
  }
  if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
}

bool CFormConfirmUpdateEnd::RestartWindows() {
  OSCode os{};
  GetOSCode(os);
  // Windows 9x has no process privileges to enable, so it can ask for the reboot directly.
  if (os.code & kOSCode9x) return ExitWindowsEx(EWX_REBOOT, 0);
  HANDLE token = nullptr;
  // One privilege entry, whose LUID stays zero until LookupPrivilegeValueW fills it in. On NT
  // systems ExitWindowsEx needs the shutdown privilege, which a process token normally holds
  // disabled.
  TOKEN_PRIVILEGES privileges{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) ||
      !LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
    return false;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  // AdjustTokenPrivileges can report success without granting the privilege, so the last error is
  // what tells whether it was really enabled.
  if (GetLastError() != 0) return false;
  return ExitWindowsEx(EWX_REBOOT, 0);
}

}  // namespace rollout
