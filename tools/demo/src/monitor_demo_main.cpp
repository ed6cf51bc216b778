// monitor_demo: the device monitor's road for the demo. A simulated device is started in this
// process from a state file; Watchpost's install mode adds the entry for it (the password from
// standard input) and its settings sheet is confirmed; then normal mode watches the device, the
// device raises an event, and the notice, the event log viewer and the stored event log are shown.
// Screenshots of the sheet, the notice and the viewer go to the output folder.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Application/Application.h"
#include "MonitoredEntry/EntryManager.h"
#include "UI/EntryListCtrl.h"
#include "UI/Resources.h"
#include "UI/Utility.h"
#include "devicesim/information_server.h"
#include "devicesim/simulator.h"
#include "devicesim/state_file.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using namespace Watchpost;

const char kUsage[] = "Usage: monitor_demo --state FILE --uid ID --uname NAME --out DIR < PASSWORD-LINE\n";

constexpr auto kWait = std::chrono::seconds(60);

struct Failure {
  std::string reason;
};

// Serves Qt's events until `done` holds; a failure naming `what` after kWait.
void WaitFor(const std::function<bool()>& done, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) throw Failure{"no " + what + " within a minute"};
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Save(QWidget& widget, const fs::path& file) {
  if (!widget.grab().save(QString::fromStdString(file.string()))) throw Failure{"cannot write " + file.string()};
  std::printf("Kept a screenshot: %s\n", file.c_str());
}

QWidget* VisibleTopLevel(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name && widget->isVisible()) return widget;
  return nullptr;
}

void Click(QWidget& window, const char* button) { UI::GetDlgItem<QAbstractButton>(window, button).click(); }

// The settings sheet install mode shows is kept as a screenshot and confirmed with OK. The timer
// runs inside the sheet's event loop, so a failure is kept in `failure` rather than thrown.
void WhenSheetShows(QObject& owner, const fs::path& screenshot, std::string& failure) {
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, [timer, screenshot, &failure] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "EntryConfigSheet") return;
    timer->stop();
    try {
      Save(*modal, screenshot);
    } catch (const Failure& error) {
      failure = error.reason;
    }
    Click(*modal, "IDOK");
  });
  timer->start(10);
}

const MonitoredEntry::Entry& OnlyEntry(MonitoredEntry::EntryManager& entries) {
  const auto& list = entries.GetEntryDB().GetEntryList();
  if (list.size() != 1) throw Failure{"the monitor holds " + std::to_string(list.size()) + " entries, not one"};
  return *list.front();
}

void Run(const fs::path& state, const std::string& uid, const std::string& uname, const fs::path& out) {
  devicesim::Simulator device;
  device.Apply(devicesim::LoadStateFile(state));
  device.Start();
  const std::string port = std::to_string(device.HttpPort());
  std::printf("The simulated device answers HTTP on 127.0.0.1:%s.\n", port.c_str());

  {
    Application install({"-i", "--host", "127.0.0.1", "--http", port, "--uid", uid, "--uname", uname});
    QObject owner;
    std::string failure;
    WhenSheetShows(owner, out / "entry-settings.png", failure);
    install.InitInstance();
    if (const int code = install.ExitInstance(0); code != kExitSuccess)
      throw Failure{"install mode ended with exit code " + std::to_string(code)};
    if (!failure.empty()) throw Failure{failure};
  }
  std::printf("Install mode added the device's entry for %s and its settings sheet was confirmed.\n", uid.c_str());

  Application normal({});
  if (!normal.InitInstance())
    throw Failure{"normal mode did not start (exit code " + std::to_string(normal.GetExitCode()) + ")"};
  UI::MainFrame& frame = *normal.GetMainFrame();
  MonitoredEntry::EntryManager& entries = frame.GetCore().GetEntryManager();
  WaitFor(
      [&] {
        const MonitoredEntry::EntryLock lock(entries);
        return OnlyEntry(entries).GetProperty().GetSubscribeState() == 1;
      },
      "subscription to the device's events");
  std::printf("The monitor subscribed to the device's event feed.\n");

  devicesim::AddFeedItem(device.GetDevice(), uid, "Scanned pages stored", "Scan", "Printed");
  std::printf("The device raised an event: \"Scanned pages stored\" for %s.\n", uid.c_str());
  WaitFor([] { return VisibleTopLevel("PopupEventDlg") != nullptr; }, "notice of the event");
  QWidget& notice = *VisibleTopLevel("PopupEventDlg");
  std::printf("The monitor showed its notice.\n");
  Save(notice, out / "event-notice.png");
  Click(notice, "IDOK");

  frame.OnCommand(resources::ID_EVENT_LOG);
  WaitFor([&] { return frame.GetEventLogDlg() != nullptr && frame.GetEventLogDlg()->isVisible(); }, "event log viewer");
  QWidget& viewer = *frame.GetEventLogDlg();
  UI::GetDlgItem<UI::EntryListCtrl>(viewer, "1050").SelectRow(0);  // the entry whose events it lists
  QApplication::processEvents();
  Save(viewer, out / "event-log.png");
  {
    const MonitoredEntry::EntryLock lock(entries);
    const MonitoredEntry::Entry& entry = OnlyEntry(entries);
    std::printf("The entry's event log:\n");
    for (const MonitoredEntry::Event& event : entry.GetEventLogRef()) {
      const MonitoredEntry::EventProperty& property = event.GetProperty();
      std::printf("  [%s] %s (%s)\n", platform::WideToUtf8(property.GetCategory()).c_str(),
                  platform::WideToUtf8(property.GetInfo()).c_str(), event.IsRead() ? "read" : "unread");
    }
    if (entry.GetEventLogRef().GetEventList().empty()) throw Failure{"the event is not in the event log"};
  }
  frame.OnCommand(resources::ID_APP_EXIT);
  if (const int code = normal.ExitInstance(0); code != kExitSuccess)
    throw Failure{"the monitor ended with exit code " + std::to_string(code)};
  device.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  std::string state, uid, uname, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    std::string* value = option == "--state"   ? &state
                         : option == "--uid"   ? &uid
                         : option == "--uname" ? &uname
                         : option == "--out"   ? &out
                                               : nullptr;
    if (value == nullptr) break;
    *value = argv[i + 1];
  }
  if (state.empty() || uid.empty() || uname.empty() || out.empty() || argc != 9) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  QApplication application(argc, argv);
  try {
    fs::create_directories(out);
    Run(state, uid, uname, out);
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "monitor_demo: %s\n", failure.reason.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "monitor_demo: %s\n", error.what());
  }
  return 1;
}
