/*
 * Puts the tray icon, its menu and the dialogs around the folder logic in CTrayWnd. InitInstance()
 * takes the single-instance lock, fills the shared print context and then starts the tray window.
 * That window acts as the host of CTrayWnd: it queues folder work on the event loop, runs the page
 * timer and shows warnings. Timers here poll the injected clock instead of trusting their own
 * interval, and teardown runs in an order that keeps referenced objects alive.
 */
#include "copyrelay/tray_app.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "copyrelay/config_logic.h"
#include "copyrelay/config_sheet.h"
#include "copyrelay/texts.h"
#include "platform/host_address.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/work_area.h"

namespace copyrelay {
namespace {

// Deadlines are noticed at the first tick after they pass, so normally up to about 100 ms late.
constexpr int kTickMs = 100;

QString Text(UINT id) { return QText(id); }

}  // namespace

CPrintErrorDlg::CPrintErrorDlg(platform::Clock& clock) : clock_(clock) {
  setObjectName("CPrintErrorDlg");
  setWindowTitle(Text(IDS_PRINT_ERROR_CAPTION));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text(IDS_PRINT_ERROR), this));
  auto* buttons = new QHBoxLayout;
  auto* retry = new QPushButton(Text(IDS_RETRY), this);
  retry->setObjectName("IDOK");
  retry->setDefault(true);
  auto* cancel = new QPushButton(Text(IDS_CANCEL), this);
  cancel->setObjectName("IDCANCEL");
  buttons->addWidget(retry);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(retry, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Timer 1: the dialog answers Cancel by itself once its time is up on the clock.
  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, [this] {
    if (clock_.Now() >= deadline_) reject();
  });
}

// Blocks in a nested event loop until answered. The deadline is set before the ticks begin,
// because the tick handler compares against it. Only Retry gives true; Cancel, closing the dialog
// and running out of time all give false.
bool CPrintErrorDlg::Ask() {
  deadline_ = clock_.Now() + std::chrono::seconds(kPrintErrorSeconds);
  tick_.start();
  const bool retry = exec() == QDialog::Accepted;
  tick_.stop();
  return retry;
}

// The context's profile must be set beforehand, since the CTrayWnd built here dereferences it.
CTrayWindow::CTrayWindow(PrintContext& context, std::string localAddress,
                         std::unique_ptr<platform::gui::TrayBackend> backend, platform::Clock& clock)
    : context_(context),
      clock_(clock),
      icon_([this](platform::gui::TrayMouse mouse) { OnMouse(mouse); }, std::move(backend)),
      core_(std::make_unique<CTrayWnd>(context, *this, std::move(localAddress), clock)) {
  menu_.setObjectName("IDR_MENU");
  configuration_ = menu_.addAction(Text(IDS_MENU_CONFIGURATION));
  // guard_ is the receiver of these connections, so Qt drops them once it is destroyed and no
  // lambda runs on a dead window.
  QObject::connect(configuration_, &QAction::triggered, &guard_, [this] { Configure(); });
  menu_.addSeparator();
  version_ = menu_.addAction(Text(IDS_MENU_VERSION));
  QObject::connect(version_, &QAction::triggered, &guard_, [this] { ShowVersion(); });
  menu_.addSeparator();
  QObject::connect(menu_.addAction(Text(IDS_MENU_EXIT)), &QAction::triggered, &guard_, [this] { Exit(); });
  // Timer 2 runs on the clock: it looks at it while a set waits for its next page.
  pageTimer_.setInterval(kTickMs);
  QObject::connect(&pageTimer_, &QTimer::timeout, &guard_, [this] {
    if (clock_.Now() >= pageDeadline_) core_->OnPageTimer();
  });
  // The clock is captured by reference and has to outlive every use of askRetry.
  context_.askRetry = [&clock] { return CPrintErrorDlg(clock).Ask(); };
}

// The sheet refers to *core_, so it must go first. Destroying core_ joins the watch threads, which
// can still post through guard_ until then; that is why it happens here, while the members are
// alive.
CTrayWindow::~CTrayWindow() {
  delete sheet_;
  delete versionBox_;
  icon_.Remove();
  core_.reset();
}

void CTrayWindow::Start() {
  icon_.Add(QIcon(), platform::gui::TrayTip(Text(IDS_TITLE)));  // the shell's tip field holds 127 bytes
  connected_ = core_->ReadAgentList();
  core_->CleanUpTemp();
}

void CTrayWindow::Exit() {
  delete sheet_;
  delete versionBox_;
  icon_.Remove();
  QApplication::quit();
}

// Queued delivery moves the work from the watch thread to the thread of guard_. It also lets
// ProcessFolder() ask for another pass without recursing into itself.
void CTrayWindow::PostProcessFolder(int slot) {
  QMetaObject::invokeMethod(
      &guard_, [this, slot] { core_->ProcessFolder(slot); }, Qt::QueuedConnection);
}

// Each call moves the deadline forward, so the delay counts from the latest page and not from the
// first.
void CTrayWindow::SetPageTimer(std::chrono::milliseconds delay) {
  pageDeadline_ = clock_.Now() + delay;
  pageTimer_.start();
}

void CTrayWindow::KillPageTimer() { pageTimer_.stop(); }

void CTrayWindow::ShowWarning(UINT id) { WarningBox(id); }

// One sheet at a time: sheet_ stays set until the closed sheet is deleted, when the destroyed
// handler clears it and allows the next one.
void CTrayWindow::Configure() {
  if (sheet_) return;
  sheet_ = new CConfigPSheet(*core_, *context_.profile, context_.IsMetric);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(sheet_, &QObject::destroyed, &guard_, [this] { sheet_ = nullptr; });
  sheet_->show();
  platform::gui::MoveToWorkAreaCorner(*sheet_);
}

void CTrayWindow::ShowVersion() {
  if (versionBox_) return;
  versionBox_ = new CVersionDlg;
  versionBox_->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(versionBox_, &QObject::destroyed, &guard_, [this] { versionBox_ = nullptr; });
  versionBox_->show();
  platform::gui::MoveToWorkAreaCorner(*versionBox_);
}

void CTrayWindow::OnMouse(platform::gui::TrayMouse mouse) {
  switch (mouse) {
    case platform::gui::TrayMouse::LeftUp:
      // The configuration sheet takes precedence when both windows are open.
      if (QDialog* front = sheet_ ? sheet_ : versionBox_) {
        front->raise();
        front->activateWindow();
      }
      break;
    case platform::gui::TrayMouse::LeftDoubleClick:
      Configure();
      break;
    case platform::gui::TrayMouse::RightUp:
      configuration_->setEnabled(sheet_ == nullptr);
      version_->setEnabled(versionBox_ == nullptr);
      menu_.popup(QCursor::pos());
      break;
  }
}

// The tray goes first because it uses the profile and the clock. The lock is released only after
// the watches have stopped, so a new instance cannot get it while this one still handles folders.
CCopyrelayApp::~CCopyrelayApp() {
  tray_.reset();
  mutex_.reset();
  OpenLanguageFile({});
}

bool CCopyrelayApp::InitInstance(const std::filesystem::path& programPath,
                                 std::unique_ptr<platform::gui::TrayBackend> backend) {
  // The lock is named after the file name without extension, so "/a/scanprint" and "/b/scanprint"
  // ask for the same lock.
  const std::string name = programPath.stem().string();
  mutex_ = std::make_unique<platform::NamedLock>(name);
  if (!mutex_->TryAcquire()) {
    mutex_.reset();
    return false;
  }
  context_.files.program = programPath;
  // Has to come before the title and the tray window, which fetch their texts while being set up.
  OpenLanguageFile(context_.files.LrcFile());
  std::string title;
  if (LoadResourceText(IDS_TITLE, title)) context_.title = title;
  profile_ = std::make_unique<Profile>(context_.files.Profile());
  context_.profile = profile_.get();
  context_.logOn = profile_->GetInt("Config", "Log", 0) == 1;
  context_.clock = &clock_;
  context_.files.TempFolder();
  // Must be known before the tray window is built, because its folder slots take their default
  // margins from it.
  context_.IsMetric = IsMetricCountry(platform::UserCountryCode());
  tray_ = std::make_unique<CTrayWindow>(context_, platform::FirstNonLoopbackIPv4Address(), std::move(backend), clock_);
  tray_->Start();
  return true;
}

}  // namespace copyrelay
