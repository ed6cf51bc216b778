/*
 * Offers the follow-up actions after an installation: enter a user for the new queues, print a
 * security test, open the monitor program, or close the installer. Each time the page is shown,
 * LoadFromDocument searches the newly installed queues for one with stored user information and
 * enables the buttons to match; showEvent then hides actions whose modules or programs are absent.
 * The handlers share user_ and authenticatedQueue_, which LoadFromDocument or OnUserAuthentication
 * must have filled before the security print or monitor action is of use.
 */
#include "rollout_ui/form_network_set_after_installation.h"

#include <algorithm>
#include <QLabel>
#include <QShowEvent>
#include <chrono>
#include <cstdio>

#include "lrc/lrc_reader.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/gui_thread.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "rollout/file_manager.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/after_install_strings.h"
#include "rollout_ui/back_to_top.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/monitor_command_line.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kAuthenticate = 5079, kSecurityPrint = 5080, kMonitor = 5081, kClose = 5002, kBackToTop = 5113;
constexpr int kMonitorModule = 14;
constexpr DWORD kDisabledCaption = 0x007F7F7F;

constexpr ControlPair kLayout[] = {{5039, 8102}, {5075, 8103}, {5076, 8104}, {5099, 8105}, {5098, 8106},
                                   {5079, 8107}, {5080, 8108}, {5081, 8109}, {5087, 8110}, {5090, 8111},
                                   {5091, 8112}, {5002, 8238}, {5113, 8240}, {0, 0}};
constexpr ControlPair kTexts[] = {{5075, 40065}, {5076, 40181}, {5079, 40066}, {5080, 40067},
                                  {5081, 40068}, {5087, 40069}, {5090, 40070}, {5091, 40071},
                                  {5002, 40013}, {5113, 40183}, {0, 50000},    {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5076, 3}, {5087, 3}, {5090, 3}, {5091, 3}, {0, 0}};

// Passes the widget's own address as the handle; no native window handle is asked for here.
HWND WindowOf(QWidget* widget) { return reinterpret_cast<HWND>(widget); }

}  // namespace

CFormNetworkSetAfterInstallation::CFormNetworkSetAfterInstallation()
    : CFormInstallerBase("CFormNetworkSetAfterInstallation", 212, kLayout, kTexts, kFonts) {
  RegisterAfterInstallStrings();
  for (int id : {5039, 5099, 5098}) (new QLabel(this))->setObjectName(QString::number(id));
  for (int id : {5075, 5076, 5087, 5090, 5091}) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
  }
  const auto addButton = [this](CInstallerBaseButton* button, int id,
                                void (CFormNetworkSetAfterInstallation::*handler)()) {
    // Attach gives the button its id and page before the click is connected. The member pointer is
    // captured by value because the connection outlives this constructor.
    button->Attach(id, this);
    connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  addButton(new CInstallerLargeButton, kAuthenticate, &CFormNetworkSetAfterInstallation::OnUserAuthentication);
  addButton(new CInstallerLargeButton, kSecurityPrint, &CFormNetworkSetAfterInstallation::OnSecurityPrintTest);
  addButton(new CInstallerLargeButton, kMonitor, &CFormNetworkSetAfterInstallation::OnMonitorSettings);
  auto* close = new CInstallerMiddleButton;
  close->Attach(kClose, this);
  connect(close, &QAbstractButton::clicked, this, [] {
    if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
  });
  AddBackToTopButton(*this);
}

void CFormNetworkSetAfterInstallation::SetupControls() {
  // Control finds these buttons by id, so the constructor must have attached all five, the
  // back-to-top button included.
  for (int id : {kAuthenticate, kSecurityPrint, kMonitor, kClose, kBackToTop})
    SetButtonFont(static_cast<CCustomBitmapButton*>(Control(id)), 1);
  SetDefaultControl(kAuthenticate);
  SetOkCommand(kClose);
}

bool CFormNetworkSetAfterInstallation::LookUpUser(const std::u16string& queue) {
  // Emptied first so that a failed lookup does not leave the user of an earlier queue behind. The
  // module test guards the call through Table.
  user_ = {};
  const AuthenticationLibrary& library = GetDocument()->Authentication();
  return library.Module() != nullptr && library.Table().GetAuthenticationUserInfo(queue.c_str(), &user_);
}

void CFormNetworkSetAfterInstallation::LoadFromDocument() {
  const InstallChoices& choices = GetDocument()->Choices();
  bool printerFound = false, queueFound = false;
  // The printer names form a list that ends at the first empty one. The search stops at the first
  // hit, which leaves user_ holding the data of exactly the queue kept in authenticatedQueue_.
  for (std::size_t i = 0; !queueFound && !choices.GetNewPrinterName(i).empty(); ++i) {
    if (LookUpUser(choices.GetNewPrinterName(i))) {
      authenticatedQueue_ = choices.GetNewPrinterName(i);
      printerFound = queueFound = true;
    }
  }
  // Fax queues are searched only if no printer matched. A fax hit sets queueFound but not
  // printerFound, so the monitor button is enabled while the security print button stays disabled.
  for (std::size_t i = 0; !queueFound && !choices.GetNewFaxPrinterName(i).empty(); ++i) {
    if (LookUpUser(choices.GetNewFaxPrinterName(i))) {
      authenticatedQueue_ = choices.GetNewFaxPrinterName(i);
      queueFound = true;
    }
  }
  Control(kBackToTop)->setVisible(GetDocument()->Config().BackToTop > 0);
  EnableAction(kSecurityPrint, printerFound);
  EnableAction(kMonitor, queueFound);
}

void CFormNetworkSetAfterInstallation::showEvent(QShowEvent* event) {
  CFormInstallerBase::showEvent(event);
  if (GetDocument() == nullptr) return;
  LoadFromDocument();
  // The monitor action needs both its module installed in this run and its program present in the
  // install folder. Button, text and picture label disappear together.
  if (!IsModuleInstalled(kMonitorModule) || MonitorProgram().empty())
    HideAction({kMonitor, 5091, 5099}, monitorHidden_);
  bool driverInstalled = false;
  for (int id = 1; id <= 5; ++id) driverInstalled = driverInstalled || IsModuleInstalled(id);
  // A security print needs one of the modules 1 to 5 installed, at least one new printer queue,
  // and the test function loaded from its library. If one of the three is missing, the whole group
  // is hidden.
  if (!driverInstalled || GetDocument()->Choices().GetNewPrinterName(0).empty() ||
      GetDocument()->SecurityPrint().TestSecurityPrint() == nullptr)
    HideAction({kSecurityPrint, 5090, 5098}, securityHidden_);
}

// A hidden action never shows again while the page lives.
void CFormNetworkSetAfterInstallation::HideAction(std::initializer_list<int> ids, bool& hidden) {
  hidden = true;
  for (int id : ids) Control(id)->hide();
}

// Esc ends the installer without a question, as Close does.
void CFormNetworkSetAfterInstallation::OnCancel() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
}

void CFormNetworkSetAfterInstallation::EnableAction(int id, bool enabled) {
  auto* button = static_cast<CCustomBitmapButton*>(Control(id));
  // Besides the enabled state, the caption colour is set by hand: black when enabled, mid grey
  // when disabled. The update call then repaints the button with it.
  button->setEnabled(enabled);
  button->SetTransparentColor(kInstallerColorKey);
  button->SetCaptionColor(enabled ? 0 : kDisabledCaption);
  button->update();
}

bool CFormNetworkSetAfterInstallation::IsModuleInstalled(int id) {
  CInstallerModuleManager& modules = GetDocument()->Modules();
  // Selection alone is not enough: a module that was chosen but failed, or was there before and
  // not installed now, does not count.
  return modules.IsSelected(id) && modules.ByConnection().WasInstalledNow(id);
}

std::u16string CFormNetworkSetAfterInstallation::MonitorProgram() {
  return FindFileRecursive(GetDocument()->Choices().GetInstallFolder(), CInstallerFileManager::GetMonitorProgramName());
}

int CFormNetworkSetAfterInstallation::DeviceSsl() {
  CRolloutDoc& document = *GetDocument();
  const CConfigFileHandler::Device* device = document.Config().DeviceAt(document.Devices().GetSelectedIndex());
  // Falls back to 1 when the selected index yields no device in the configuration.
  return device ? device->ssl : 1;
}

void CFormNetworkSetAfterInstallation::OnUserAuthentication() {
  const InstallChoices& choices = GetDocument()->Choices();
  const AuthenticationLibrary& library = GetDocument()->Authentication();
  const bool loaded = library.Module() != nullptr;
  // Forgets the old queue before the search, so cancelling the dialog leaves no queue marked as
  // authenticated.
  authenticatedQueue_.clear();
  std::u16string queue;
  bool printerChosen = false;
  // Takes the first printer queue the library supports, and a fax queue only if there is none.
  // Testing loaded first keeps Table from being called without a module; queue then stays empty
  // and the handler ends below.
  for (std::size_t i = 0; loaded && queue.empty() && !choices.GetNewPrinterName(i).empty(); ++i) {
    if (library.Table().IsSupportedPrinter(choices.GetNewPrinterName(i).c_str())) {
      queue = choices.GetNewPrinterName(i);
      printerChosen = true;
    }
  }
  for (std::size_t i = 0; loaded && queue.empty() && !choices.GetNewFaxPrinterName(i).empty(); ++i) {
    if (library.Table().IsSupportedPrinter(choices.GetNewFaxPrinterName(i).c_str()))
      queue = choices.GetNewFaxPrinterName(i);
  }
  // Both dependent actions are switched off until the dialog succeeds. If it is cancelled they
  // stay off, matching the cleared authenticatedQueue_.
  EnableAction(kSecurityPrint, false);
  EnableAction(kMonitor, false);
  if (queue.empty()) return;
  const int ssl = DeviceSsl();
  if (!library.Table().OpenAuthenticationDialog(queue.c_str(), WindowOf(this), 0, ssl, TRUE, TRUE, &user_)) return;
  authenticatedQueue_ = queue;
  std::u16string password;
  // The password is read back from the library because the dialog fills only user_. If that fails,
  // the other queues are left as they are, but the chosen one remains usable.
  if (library.GetUserPassword(queue.c_str(), user_.UserName, password)) {
    // The other new queues get the same user, with the device's own SSL value.
    std::vector<std::u16string> others;
    for (std::size_t i = 0; !choices.GetNewPrinterName(i).empty(); ++i) others.push_back(choices.GetNewPrinterName(i));
    for (std::size_t i = 0; !choices.GetNewFaxPrinterName(i).empty(); ++i)
      others.push_back(choices.GetNewFaxPrinterName(i));
    for (const std::u16string& name : others) {
      // The chosen queue is skipped, as the dialog has just dealt with it. With queues A, B and
      // fax F, and B chosen, A and F receive the user.
      if (name != queue) library.Table().SetAuthenticationUserInfo(name.c_str(), 0, ssl, &user_, password.c_str());
    }
  }
  // The security print becomes available only for a printer queue; the monitor accepts a fax queue
  // as well.
  EnableAction(kSecurityPrint, printerChosen);
  EnableAction(kMonitor, true);
}

void CFormNetworkSetAfterInstallation::OnSecurityPrintTest() {
  // Disabled for the length of the test so that a second click cannot start another one; it is
  // enabled again whatever the result.
  EnableAction(kSecurityPrint, false);
  const std::u16string address = GetDocument()->Choices().deviceAddress.Format();
  // Copies up to the first zero character or, without one, to the end of the array, so the copy
  // cannot run past a completely filled field.
  const std::u16string userName(user_.UserName, std::find(std::begin(user_.UserName), std::end(user_.UserName), 0));
  const PFN_TestSecurityPrintW test = GetDocument()->SecurityPrint().TestSecurityPrint();
  // A missing test function counts as not sent. An empty user name is passed as null, not as an
  // empty string.
  const bool sent = test != nullptr &&
                    test(address.c_str(), authenticatedQueue_.c_str(), userName.empty() ? nullptr : userName.c_str());
  if (sent)
    ShowMessage(40072, MB_ICONINFORMATION);
  else
    ShowMessage(40073, MB_OK);
  EnableAction(kSecurityPrint, true);
}

void CFormNetworkSetAfterInstallation::OnMonitorSettings() {
  EnableAction(kMonitor, false);
  std::u16string password;
  if (!GetDocument()->Authentication().GetUserPassword(authenticatedQueue_.c_str(), user_.UserName, password)) return;
  const std::u16string program = MonitorProgram();
  if (program.empty()) return;
  // Stays in place when no command line can be built from the address, user and password, so that
  // case ends in the failure message below.
  int exitCode = kMonitorInvalidParameters;
  if (const std::optional<MonitorLaunch> launch =
          WatchpostCommandLine(GetDocument()->Choices().deviceAddress.Format(), user_, password)) {
    // The log shows the program and its arguments, but not the text that is handed over through
    // standard input.
    std::fprintf(stderr, "Rollout: starting %s %s\n", platform::WideToUtf8(program).c_str(),
                 platform::JoinArguments(launch->arguments).c_str());
    platform::StartOptions options;
    options.standardInput = launch->standardInput;
    platform::Process monitor = platform::StartProgram(platform::WideToUtf8(program), launch->arguments, options);
    if (!monitor) {
      // A program that could not start answers the system's error.
      exitCode = static_cast<int>(GetLastError());
    } else {
      // The page keeps painting while the monitor runs; the user's input waits for it.
      while (monitor.IsRunning()) platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(20));
      // A process that ended without a known exit code is reported as -1, which also leads to the
      // failure message.
      exitCode = monitor.ExitCode().value_or(-1);
    }
  }
  if (exitCode == 0) {
    ShowMessage(40074, MB_ICONINFORMATION);
  } else {
    std::u16string text = CLrcReader::LoadString(kTextMonitorFailed);
    // Replaces the first %d by hand, so an exit code of 5 appears as 5 in its place. A text
    // without the marker is shown unchanged.
    if (const std::size_t at = text.find(u"%d"); at != std::u16string::npos)
      text.replace(at, 2, platform::Utf8ToWide(std::to_string(exitCode)));
    ShowMessageText(text, MB_ICONWARNING);
  }
  EnableAction(kMonitor, true);
}

}  // namespace rollout
