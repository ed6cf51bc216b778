/*
 * Takes the program from its arguments to a running window and back. InitInstance starts the log,
 * reads the command line, takes the instance lock and then either runs browser mode or loads the
 * texts and builds the frame with its view. The app holds what those share: names, texts, user
 * data, address books and clock. ExitInstance gives the lock back and belongs after every start,
 * also one that returned false or threw.
 */
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/message_box_window.h"
#include "platform/secret_input.h"
#include "platform/text.h"
#include "telesend/browser_mode.h"
#include "telesend/debug_log.h"

namespace telesend {
namespace {

CTelesendApp* g_current = nullptr;

// The longest address line browser mode reads from standard input.
constexpr std::size_t kMaxUrlLine = 4096;

}  // namespace

CTelesendApp::CTelesendApp(std::filesystem::path programFile, platform::Clock& clock)
    : programFile_(std::move(programFile)), clock_(clock), startedBy_(::getppid()) {
  g_current = this;
}

CTelesendApp::~CTelesendApp() {
  // The frame goes first, while the other members still exist: its destructor joins the view's
  // worker, whose steps use this app.
  delete frame_.data();
  // A newer app may have registered itself before this one is destroyed, as when a unique_ptr is
  // assigned a new app; the comparison keeps the newer one.
  if (g_current == this) g_current = nullptr;
}

CTelesendApp* CTelesendApp::Current() { return g_current; }

bool CTelesendApp::LockMultipleStart() {
  instanceLock_ = std::make_unique<platform::NamedLock>(kInstanceLockName);
  if (instanceLock_->TryAcquire()) {
    WriteFuncLog("CTelesendApp::LockMultipleStart", "hr=0x%08X\n", 0u);
    return true;
  }
  // Read at once, before another call can change the thread's last error.
  const DWORD error = GetLastError();
  WriteFuncLog("CTelesendApp::LockMultipleStart", "hr=0x%08X\n", static_cast<unsigned>(HRESULT_FROM_WIN32(error)));
  // Only a lock held by another instance is waited for; any other error refuses the start.
  if (error != ERROR_ALREADY_EXISTS) return false;
  // WaitAnotherProccess: the running instance ends and releases it, or the wait runs out; either
  // way this start goes on.
  const bool acquired = instanceLock_->Acquire(kWaitForOtherInstance, clock_);
  WriteFuncLog("CTelesendApp::WaitAnotherProccess", "double start: %s\n", acquired ? "released" : "timed out");
  return true;
}

// Returns true only if a window was built. False covers both a refused lock and a finished browser
// mode run, and the caller then needs no event loop.
bool CTelesendApp::InitInstance(const std::vector<std::u16string>& arguments, int standardInput) {
  InitLog(programFile_, clock_);
  WriteLog("Start!\n");
  WriteLog("%s\n", platform::WideToUtf8(platform::JoinArguments(arguments)).c_str());

  CCmdLineInfo info;
  ParseCommandLine(info, arguments);
  driverName_ = info.GetDriverName();
  serverName_ = info.GetServerName();
  httpPort_ = static_cast<std::uint16_t>(info.GetHttpPort());
  m_nPipeNameLocalID = static_cast<std::uint16_t>(info.GetCmdPipeNameLocalID());
  WriteLog("DriverName=%s ServerName=%s HttpPort=%u PipeNameLocalID=%u\n", platform::WideToUtf8(driverName_).c_str(),
           platform::WideToUtf8(serverName_).c_str(), unsigned{httpPort_}, unsigned{m_nPipeNameLocalID});

  if (!LockMultipleStart()) return false;

  // Decided before any text or window is created: browser mode needs none, and it ends with false
  // even when it worked.
  if (RunsInBrowserMode(info)) {
    const std::optional<std::string> line = platform::ReadSecretLine(kMaxUrlLine, kDigestWait, standardInput);
    RunBrowserMode(OpenedUrl(info.GetUrl(), line));
    return false;
  }

  // Texts and index table must be ready before the frame is made, as the frame's constructor
  // builds the view, which reads both.
  LoadLanguageTexts(programFile_, texts_, mode_);
  indexTable_ = BuildIndexTable(mode_);
  WriteFuncLog("CTelesendApp::BuildIndexTables", "%s table, %zu records\n",
               mode_ == LanguageMode::Japanese ? "Japanese" : "English", indexTable_.size());

  document_ = std::make_unique<CTelesendDoc>(programFile_, driverName_);
  frame_ = new CMainFrame(*this);

  // The driver's name is preferred as the title, then text 2001; if both are empty the window
  // keeps its default caption.
  title_ = !driverName_.empty() ? driverName_ : texts_.Text(2001);
  if (!title_.empty()) {
    frame_->setWindowTitle(QString::fromStdU16String(title_));
    QGuiApplication::setApplicationDisplayName(QString::fromStdU16String(title_));
  }

  // Centred on the screen's available area, its size unchanged.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The area's origin is added because a panel can shift it: on an area 1920 wide starting at x
    // = 60, a frame 945 wide goes to 60 + 487 = 547.
    frame_->move(area.x() + (area.width() - frame_->width()) / 2, area.y() + (area.height() - frame_->height()) / 2);
  }
  frame_->show();
  frame_->raise();
  frame_->activateWindow();
  // Comes last because the view may close the frame from here when there is no device user;
  // `frame_` must be set for that. The result is still true, so the caller has to test whether the
  // window is visible.
  if (auto* view = frame_->findChild<CTelesendView*>()) view->OnInitialUpdate();
  WriteLog("End!\n");
  return true;
}

bool CTelesendApp::GetUserInfoAndPriIPAddress() { return telesend::GetUserInfoAndPriIPAddress(driverName_, userInfo_); }

void CTelesendApp::SetAddressBooks(CAIList personal, CAIList shared) {
  // Index 0 is the personal book and 1 the shared one, the numbers the view passes to AddressBook.
  books_[0] = std::move(personal);
  books_[1] = std::move(shared);
}

void CTelesendApp::ShowError(const std::u16string& text) {
  WriteFuncLog("CTelesendApp::ShowError", "%s\n", platform::WideToUtf8(text).c_str());
  MessageBoxW(frame_.data(), text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

int CTelesendApp::ExitInstance() {
  // The lock is null if the start failed before LockMultipleStart, so this works after an early
  // exception too.
  if (instanceLock_) instanceLock_->Release();
  instanceLock_.reset();
  WriteFuncLog("CTelesendApp::ExitInstance", "exit\n");
  return 0;
}

}  // namespace telesend
