/*
 * Ties the tray icon, its menu, the modeless windows, the monitoring core and the instance channel
 * into one hidden window. Menu commands arrive in OnCommand, requests of other processes in
 * OnRequest, which hands their work to the GUI thread, and SIGTERM as a byte in a pipe. Exit, a
 * close request, the session's end, SIGTERM and closeEvent all lead to CloseHandling, which the
 * closed flag lets run once. OnUpdate turns the count of unread events into the tray icon's state.
 */
#include "UI/MainFrame.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>

#include "IS/InformationServer.h"
#include "UI/AboutDlg.h"
#include "UI/Config.h"
#include "UI/EntryManagerDlg.h"
#include "UI/EventLogDlg.h"
#include "UI/Handler.h"
#include "UI/Message.h"
#include "UI/PopupEventDlg.h"
#include "UI/PopupMenu.h"
#include "UI/Resources.h"
#include "UI/RunningInstance.h"
#include "UI/Shell.h"
#include "UI/SingletonWnd.h"
#include "UI/SystemTrayIcon.h"
#include "UI/Utility.h"
#include "platform/gui_thread.h"

namespace Watchpost::UI {
namespace {

// The page of the device's web site for a user.
constexpr int kLoginPage = 3;

// SIGTERM, the session manager's end of a session, reaches the GUI thread through a pipe.
int g_termPipe[2] = {-1, -1};

// Runs as a signal handler, where only async-signal-safe calls such as write are allowed. The pipe
// does not block: when it is full the byte is dropped, but the bytes already waiting wake the
// notifier just the same.
void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_termPipe[1], &byte, 1);
}

// The factory sets `made`, so only a window created by this call is moved to the corner; one that
// was already open stays where the user put it.
template <class Window>
void OpenWindow(SingletonWnd<Window>& window) {
  bool made = false;
  Window* shown = window.Open([&made] {
    made = true;
    return new Window();
  });
  if (shown != nullptr && made) MoveToWorkAreaCorner(*shown);
}

}  // namespace

struct MainFrame::Pimpl {
  explicit Pimpl(MainFrame& owner, Host hostOf)
      : frame(owner), host(std::move(hostOf)), tray(host.trayBackend ? host.trayBackend() : nullptr) {}
  ~Pimpl() {
    // Once the notifier is gone nobody reads the pipe, and a SIGTERM would have no effect; the
    // default action ends the process again.
    if (terminate) ::signal(SIGTERM, SIG_DFL);
  }

  MainFrame& frame;
  Host host;
  PopupNoticePresenter presenter;
  std::unique_ptr<Monitor::Core> core;
  std::unique_ptr<PopupMenu> menu;
  SystemTrayIcon tray;
  // The state last given to the tray icon; OnUpdate compares with it.
  bool attention = false;
  QTimer saveTimer;

  SingletonWnd<EntryManagerDlg> entryManagerDlg;
  SingletonWnd<EventLogDlg> eventLogDlg;
  SingletonWnd<AboutDlg> aboutDlg;

  std::unique_ptr<platform::InstanceChannel> channel;
  std::atomic<bool> channelOpen{false};
  std::unique_ptr<QSocketNotifier> terminate;
  bool closed = false;

  std::string OnRequest(std::string_view request);
  void LoadData();
  void PeriodicSave();
  void Login(UINT command);
};

// An empty answer means the request is unknown or the channel is closed. Find is answered on the
// spot, activate is posted and answered without waiting for it, and close waits until the GUI
// thread has finished the close handling.
std::string MainFrame::Pimpl::OnRequest(std::string_view request) {
  if (!channelOpen) return {};
  if (request == kFindRequest) return std::string(kFoundAnswer);
  if (request == kActivateRequest) {
    platform::gui::PostToGuiThread([this] {
      // Checked again, because the frame may have closed between the posting and this call.
      if (channelOpen) GuardHandler(nullptr, [this] { frame.OnActivate(); });
    });
    return std::string(kActivatedAnswer);
  }
  if (request == kCloseRequest) {
    // Answered once the lock is free, as the other process expects.
    if (!platform::gui::RunOnGuiThread([this] { frame.CloseHandling(); })) return {};
    return std::string(kClosedAnswer);
  }
  return {};
}

void MainFrame::Pimpl::PeriodicSave() {
  try {
    core->SaveData();
  } catch (...) {
    // Said when it happens: what changes from now on is lost unless a later save succeeds. No tick
    // comes while the box is open, so failures never pile up boxes.
    saveTimer.stop();
    Message::SaveSettingsError();
    // The close handling may have run in the box's loop; the timer must then stay off.
    if (!closed) saveTimer.start();
  }
}

void MainFrame::Pimpl::LoadData() {
  if (!core->LoadData()) Message::LoadSettingsError();
}

void MainFrame::Pimpl::Login(UINT command) {
  const std::optional<ID> id = menu->GetLoginEntry(command);
  if (!id) return;
  MonitoredEntry::EntryManager& entries = core->GetEntryManager();
  std::optional<MonitoredEntry::EntryProperty> property;
  {
    // The lock covers only the lookup and the copy of the property, so the login URL is requested
    // without holding up other users of the database. The entry may have been deleted since the
    // menu was filled, hence the check.
    const MonitoredEntry::EntryLock lock(entries);
    if (entries.GetEntryDB().Exists(*id)) property = entries.GetEntryDB().GetEntry(*id).GetProperty();
  }
  if (!property) return;
  IS::InformationServer::Create(property->GetMFP()).GetLoginURL(property->GetUser(), kLoginPage);
}

MainFrame::MainFrame(Host host) : pimpl_(std::make_shared<Pimpl>(*this, std::move(host))) {
  setObjectName("TervaneWatchpostMainFrame");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  Pimpl& p = *pimpl_;
  // Comes before all other steps, so a second process leaves without having loaded settings or
  // shown a tray icon.
  if (!p.host.lock.TryAcquire()) {
    ActivateRunningInstance();
    BOOST_THROW_EXCEPTION(ApplicationBusy());
  }
  Config::Instance().Load();
  Config::Instance().Publish();

  // The session's end, before other processes can find the frame.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { CloseHandling(); });
  // The pipe belongs to the process and is made once; a later frame uses it again. If it cannot be
  // made, both ends stay -1 and SIGTERM keeps its default action.
  if (g_termPipe[0] < 0 && ::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_termPipe[0] = g_termPipe[1] = -1;
  }
  if (g_termPipe[0] >= 0) {
    p.terminate = std::make_unique<QSocketNotifier>(g_termPipe[0], QSocketNotifier::Read);
    QObject::connect(p.terminate.get(), &QSocketNotifier::activated, this, [this] {
      char byte = 0;
      // Empties the pipe, so several signals lead to one wake-up; the non-blocking read ends the
      // loop when nothing is left.
      while (::read(g_termPipe[0], &byte, 1) > 0) {
      }
      CloseHandling();
    });
    ::signal(SIGTERM, OnTerminate);
  }

  // Creation: the channel stands for the window property by which other processes find the frame.
  p.channel = platform::InstanceChannel::Listen(kMainFrameChannelName,
                                                [&p](std::string_view request) { return p.OnRequest(request); });
  if (!p.channel) BOOST_THROW_EXCEPTION(bramble::fatal_error());
  // Until this is set, OnRequest gives every request an empty answer.
  p.channelOpen = true;
  p.tray.Initialize([this](platform::gui::TrayMouse mouse) { OnTrayActivated(mouse); });
  p.tray.Show(SystemTrayIcon::kNormal);

  p.core = std::make_unique<Monitor::Core>(p.presenter, p.host.coreOptions, p.host.receiver);
  p.LoadData();
  // The load-error box runs a loop of its own, in which a close request may already have closed the
  // frame: nothing more starts, and the program ends instead of running its loop.
  if (p.closed) return;
  MonitoredEntry::EntryManager& entries = p.core->GetEntryManager();
  p.menu = std::make_unique<PopupMenu>(
      entries, [this](UINT command) { GuardHandler(nullptr, [this, command] { OnCommand(command); }); });
  SetModel(&entries);
  p.core->Start(nullptr);
  Shell::SetEntryManager(&entries);
  Shell::SetEventMonitorManager(p.core->GetEventMonitorManager());
  Shell::SetEventLogViewerOpener([this] { GuardHandler(nullptr, [this] { OpenEventLogViewer(); }); });

  p.saveTimer.setInterval(Config::Instance().GetRegularSerializeIntervalMS());
  QObject::connect(&p.saveTimer, &QTimer::timeout, this, [&p] { p.PeriodicSave(); });
  p.saveTimer.start();
}

MainFrame::~MainFrame() {
  Pimpl& p = *pimpl_;
  p.channelOpen = false;
  // The channel goes first, so no request reaches a frame that is being taken apart.
  p.channel.reset();
  Shell::SetEventLogViewerOpener({});
  if (p.core) {
    p.core->Stop();
    // Withdraws the published managers only if they are still this frame's own.
    if (Shell::GetEntryManager() == &p.core->GetEntryManager()) {
      Shell::SetEntryManager(nullptr);
      Shell::SetEventMonitorManager(nullptr);
    }
  }
  SetModel(nullptr);
  p.tray.Remove();
  p.menu.reset();
}

void MainFrame::OnCommand(UINT command) {
  using namespace resources;
  Pimpl& p = *pimpl_;
  switch (command) {
    case ID_SETTINGS:
      OpenWindow(p.entryManagerDlg);
      return;
    case ID_EVENT_LOG:
      OpenEventLogViewer();
      return;
    case ID_APP_ABOUT:
      OpenWindow(p.aboutDlg);
      return;
    case ID_APP_EXIT:
      CloseHandling();
      return;
    default:
      // Any other number is tried as a login command; Login does nothing when no entry belongs to
      // it.
      p.Login(command);
  }
}

void MainFrame::OnTrayActivated(platform::gui::TrayMouse mouse) {
  GuardHandler(nullptr, [this, mouse] {
    if (mouse == platform::gui::TrayMouse::LeftDoubleClick || mouse == platform::gui::TrayMouse::LeftUp) {
      OpenEventLogViewer();
    } else if (mouse == platform::gui::TrayMouse::RightUp) {
      pimpl_->menu->Show(*this);
    }
  });
}

void MainFrame::OnActivate() {
  Pimpl& p = *pimpl_;
  // A modal dialog comes first, since it keeps input from the other windows.
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr) dialog = p.entryManagerDlg.Get();
  if (dialog == nullptr) dialog = p.aboutDlg.Get();
  if (dialog == nullptr) {
    OpenEventLogViewer();
    return;
  }
  dialog->raise();
  dialog->activateWindow();
}

void MainFrame::OpenEventLogViewer() { OpenWindow(pimpl_->eventLogDlg); }

bool MainFrame::IsClosed() const { return pimpl_->closed; }

void MainFrame::CloseHandling() {
  Pimpl& p = *pimpl_;
  if (p.closed) return;
  // Set before the work starts: the save-error box below runs a loop in which another close may
  // arrive, and that one must return at once.
  p.closed = true;
  p.saveTimer.stop();
  p.entryManagerDlg.CloseForGood();
  p.eventLogDlg.CloseForGood();
  p.aboutDlg.CloseForGood();
  // Monitoring stops before the save, so its last changes are in the data that is written.
  p.core->Stop();
  Shell::SetEventMonitorManager(nullptr);
  try {
    p.core->SaveData();
  } catch (...) {
    Message::SaveSettingsError();
    if (p.host.setExitCode) p.host.setExitCode(30);
  }
  p.tray.Remove();
  p.channelOpen = false;
  p.host.lock.Release();
  // This ends loops already running but does not keep one from starting later, so a close during
  // construction has to be seen through IsClosed.
  QCoreApplication::exit(0);
}

void MainFrame::OnUpdate() {
  GuardHandler(nullptr, [this] {
    Pimpl& p = *pimpl_;
    MonitoredEntry::EntryManager& entries = p.core->GetEntryManager();
    // The icon changes only when the count moves between zero and non-zero: 0 to 3 shows
    // attention, 3 to 2 leaves it alone, 2 to 0 restores the normal icon. The lock is released
    // before the tray is touched.
    int unread = 0;
    {
      const MonitoredEntry::EntryLock lock(entries);
      unread = entries.GetEntryDB().GetUnreadCount();
    }
    const bool attention = unread > 0;
    if (attention == p.attention) return;
    p.attention = attention;
    p.tray.Change(attention ? SystemTrayIcon::kAttention : SystemTrayIcon::kNormal);
  });
}

void MainFrame::closeEvent(QCloseEvent* event) {
  GuardHandler(nullptr, [this] { CloseHandling(); });
  event->accept();
}

SystemTrayIcon& MainFrame::GetTrayIcon() { return pimpl_->tray; }
// The menu is made after the data has loaded; a frame closed during the load has none, so check
// IsClosed first.
PopupMenu& MainFrame::GetPopupMenu() { return *pimpl_->menu; }
Monitor::Core& MainFrame::GetCore() { return *pimpl_->core; }
QWidget* MainFrame::GetEntryManagerDlg() const { return pimpl_->entryManagerDlg.Get(); }
QWidget* MainFrame::GetEventLogDlg() const { return pimpl_->eventLogDlg.Get(); }
QWidget* MainFrame::GetAboutDlg() const { return pimpl_->aboutDlg.Get(); }

}  // namespace Watchpost::UI
