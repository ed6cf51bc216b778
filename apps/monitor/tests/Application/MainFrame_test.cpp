// The main frame in normal mode against the simulator: the road of one device event from the
// install to Exit, the tray menu's login items, the requests of other processes, a close request
// while a modal window runs inside a modeless one, and the data file's failures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "ProgramFixture.h"
#include "UI/PopupMenu.h"
#include "UI/Resources.h"
#include "UI/RunningInstance.h"
#include "UI/EntryListCtrl.h"
#include "UI/EventListCtrl.h"
#include "UI/SystemTrayIcon.h"
#include "UI/Utility.h"
#include "devicesim/information_server.h"
#include "platform/atomic_file.h"
#include "platform/gui_thread.h"
#include "platform/message_box.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::testing {
namespace {

using namespace resources;
using UI::SystemTrayIcon;

// Runs the program inside the test process and reaches into its windows, menus and entries.
// StartNormal comes before Exit and FirstEntryID, which go through app_.
class MainFrameTest : public ProgramFixture {
 protected:
  UI::MainFrame& StartNormal() {
    EXPECT_TRUE(Start(app_, {}));
    UI::MainFrame* frame = app_->GetMainFrame();
    EXPECT_NE(frame, nullptr);
    return *frame;
  }
  // Ends the program in two steps, the menu's exit command and then the shutdown, and returns the
  // exit code: 0, or 30 in the test whose final save fails.
  int Exit() {
    app_->GetMainFrame()->OnCommand(ID_APP_EXIT);
    return app_->ExitInstance(0);
  }
  // Finds the notice by its object name among the top-level windows. Null while none is visible,
  // so a wait can poll it.
  static QWidget* Notice() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "PopupEventDlg" && widget->isVisible()) return widget;
    }
    return nullptr;
  }
  static std::vector<QString> Texts(QMenu& menu) {
    std::vector<QString> texts;
    for (QAction* action : menu.actions()) texts.push_back(action->text());
    return texts;
  }
  // Separators and submenu items are passed over, so only an item that carries a command can
  // match.
  static QAction* Command(QMenu& menu, UINT command) {
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator() && action->menu() == nullptr && action->data().toUInt() == command) return action;
    }
    return nullptr;
  }
  // Returns the ID by value, so it stays usable after the lock is released. With no entry stored,
  // at(0) throws.
  ID FirstEntryID() {
    MonitoredEntry::EntryManager& entries = app_->GetMainFrame()->GetCore().GetEntryManager();
    const MonitoredEntry::EntryLock lock(entries);
    return entries.GetEntryDB().GetEntryList().at(0)->GetID();
  }

  std::unique_ptr<Application> app_;
};

// The install leaves one stored entry, the started program subscribes to its device, a feed item
// raises the notice and the attention icon, OK turns the icon back, and the exit stores the event
// as read.
TEST_F(MainFrameTest, TheRoadOfOneDeviceEvent) {
  ASSERT_EQ(RunInProcess(InstallArguments(), "pw-alice\n"), 0);
  ASSERT_EQ(StoredEntries().size(), 1u);

  UI::MainFrame& frame = StartNormal();
  SystemTrayIcon& tray = frame.GetTrayIcon();
  EXPECT_TRUE(tray.IsShown());
  EXPECT_EQ(tray.GetStatus(), SystemTrayIcon::kNormal);
  ASSERT_NE(tray_, nullptr);
  EXPECT_EQ(tray_->calls,
            std::vector<std::string>{"add " + QString::fromStdU16String(Text(AFX_IDS_APP_TITLE)).toStdString()})
      << "the program's title as the tip";
  const ID id = FirstEntryID();
  MonitoredEntry::EntryManager& entries = frame.GetCore().GetEntryManager();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Taken anew for each poll and released in between, so the program can change the state
        // while the test waits.
        const MonitoredEntry::EntryLock lock(entries);
        return entries.GetEntryDB().GetEntry(id).GetProperty().GetSubscribeState() == 1;
      },
      30000))
      << "subscribed";

  // Added only once the entry is subscribed, so the wait below is for the event alone.
  devicesim::AddFeedItem(GetDevice(), Monitor::testing::kUser, "Scan to box", "Scan", "doc1");
  ASSERT_TRUE(QTest::qWaitFor([] { return Notice() != nullptr; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tray.GetStatus() == SystemTrayIcon::kAttention; }, 30000));
  EXPECT_EQ(tray_->calls.back(), "icon") << "the attention icon reached the notification area";
  platform_testing::SaveScreenshot(*Notice(), "road_notice");
  frame.GetPopupMenu().ConstructSubMenu();
  EXPECT_EQ(Texts(frame.GetPopupMenu().GetLoginMenu()), std::vector<QString>{"Simulated MFP"});

  QTest::mouseClick(&UI::GetDlgItem<QPushButton>(*Notice(), "IDOK"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return tray.GetStatus() == SystemTrayIcon::kNormal; }, 30000))
      << "the event was marked read";

  frame.OnCommand(ID_APP_EXIT);
  // Checked before ExitInstance: the exit command itself takes the icon away.
  EXPECT_FALSE(tray.IsShown());
  EXPECT_FALSE(tray_->Shown());
  EXPECT_EQ(app_->ExitInstance(0), 0);
  // Read back from storage after the end, so the read mark is shown to be saved and not just held
  // in memory.
  const std::vector<MonitoredEntry::Entry> stored = StoredEntries();
  ASSERT_EQ(stored.size(), 1u);
  const MonitoredEntry::EventLog& log = stored[0].GetEventLogRef();
  ASSERT_EQ(log.GetEventList().size(), 1u);
  EXPECT_TRUE(log.GetEventList()[0].IsRead());
  EXPECT_TRUE(BoxTexts().empty());
}

// Of four stored entries the second is not monitored, so the login menu has three items, and each
// must open a page on its own host with its own account.
TEST_F(MainFrameTest, EachLoginItemOpensItsOwnEntrysPageAndAboutStaysAbout) {
  using UI::testing::MakeProperty;
  MonitoredEntry::EntryProperty named = MakeProperty(u"10.0.0.1", true);
  MonitoredEntry::MFP mfp = named.GetMFP();
  // A menu text takes a single ampersand as a shortcut mark, so the item's text must double it:
  // R&D becomes R&&D.
  mfp.SetName(u"R&D");
  named.SetMFP(mfp);
  StoreEntries({named, MakeProperty(u"10.0.0.2", false), MakeProperty(u"10.0.0.3", true, 8080),
                MakeProperty(u"10.0.0.4", true)});
  WriteConfig({{"ENTRY_MAX", "4"}});
  UI::MainFrame& frame = StartNormal();
  UI::PopupMenu& menu = frame.GetPopupMenu();
  menu.ConstructSubMenu();
  EXPECT_EQ(Texts(menu.GetMenu()), (std::vector<QString>{"&Settings...", "Event &Log Viewer...", "Login to Deskharbor",
                                                         "", "&About...", "&Exit"}));
  EXPECT_EQ(Texts(menu.GetLoginMenu()), (std::vector<QString>{"R&&D", "MFP 10.0.0.3", "MFP 10.0.0.4"}))
      << "monitored entries only, the ampersand shown as itself";
  menu.GetMenu().popup(QPoint(0, 0));
  menu.GetLoginMenu().popup(QPoint(0, 0));
  platform_testing::SaveScreenshot(menu.GetMenu(), "tray_menu");
  platform_testing::SaveScreenshot(menu.GetLoginMenu(), "tray_login_menu");
  menu.GetLoginMenu().hide();
  menu.GetMenu().hide();

  for (QAction* action : menu.GetLoginMenu().actions()) action->trigger();
  const std::vector<std::string> opened = OpenedUrls();
  ASSERT_EQ(opened.size(), 3u);
  // In menu order, without the unmonitored 10.0.0.2. Only the entry given port 8080 shows a port.
  const char* hosts[] = {"10.0.0.1", "10.0.0.3:8080", "10.0.0.4"};
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_NE(opened[i].find(std::string("//") + hosts[i] + "/"), std::string::npos) << opened[i];
    EXPECT_EQ(QueryValue(opened[i], "IFM"), "3") << opened[i];
    EXPECT_EQ(QueryValue(opened[i], "UN"), "account-" + std::string(hosts[i]).substr(0, 8)) << opened[i];
  }

  Command(menu.GetMenu(), ID_APP_ABOUT)->trigger();
  ASSERT_NE(frame.GetAboutDlg(), nullptr);
  EXPECT_EQ(frame.GetAboutDlg()->objectName(), "AboutDlg");
  // No viewer is open yet, so the one found after the double click below was opened by that click.
  EXPECT_EQ(frame.GetEventLogDlg(), nullptr);

  ASSERT_TRUE(tray_->Click(platform::gui::TrayMouse::RightUp));
  EXPECT_TRUE(menu.GetMenu().isVisible());
  menu.GetMenu().hide();
  ASSERT_TRUE(tray_->Click(platform::gui::TrayMouse::LeftDoubleClick));
  EXPECT_NE(frame.GetEventLogDlg(), nullptr);
  EXPECT_EQ(Exit(), 0);
}

TEST_F(MainFrameTest, AnotherProcessesActivateRequestBringsTheOpenDialogElseTheViewer) {
  UI::MainFrame& frame = StartNormal();
  // The request is answered once its work is posted; a task posted after it runs after that work.
  const auto activate = [] {
    // The join holds up the GUI thread, which works because the request is answered without
    // waiting for its posted work to run.
    std::thread([] { ActivateRunningInstance(); }).join();
    bool done = false;
    platform::gui::PostToGuiThread([&done] { done = true; });
    // Waiting inside the lambda also keeps `done` alive until the posted task has set it.
    EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 30000));
  };
  frame.OnCommand(ID_APP_ABOUT);
  activate();
  EXPECT_EQ(frame.GetEventLogDlg(), nullptr) << "the open About box came forward";
  frame.GetAboutDlg()->close();
  // Lets events queued by the close run first, since the next request must find no open dialog.
  QApplication::processEvents();
  activate();
  EXPECT_NE(frame.GetEventLogDlg(), nullptr);
  QWidget* viewer = frame.GetEventLogDlg();
  activate();
  EXPECT_EQ(frame.GetEventLogDlg(), viewer) << "one viewer, brought forward";
  frame.OnCommand(ID_APP_EXIT);
  EXPECT_EQ(frame.GetEventLogDlg(), nullptr) << "closed with the program";
  frame.OnCommand(ID_EVENT_LOG);
  EXPECT_EQ(frame.GetEventLogDlg(), nullptr) << "never opened again while the program ends";
  EXPECT_EQ(app_->ExitInstance(0), 0);
}

// A modal window opened inside a modeless one: the program's own box or dialog, run by `open`,
// which returns once that modal has ended.
struct ModalInside {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  UINT command;  // opens the modeless window
  void (*open)(QWidget& window);
};

// The entry list is control 1082 of the entry manager and 1050 of the event log viewer.
void SelectTheEntry(QWidget& window, const char* list) { UI::GetDlgItem<UI::EntryListCtrl>(window, list).SelectRow(0); }

// Each case selects a row first and then sets off the action that runs the modal window. The click
// or signal returns only when that window has ended, which is what lets `open` keep its promise.
const ModalInside kModalsInside[] = {
    {"TheEntrysSettingsSheet", ID_SETTINGS,
     [](QWidget& manager) {
       SelectTheEntry(manager, "1082");
       UI::GetDlgItem<QPushButton>(manager, "1052").click();
     }},
    {"TheConfirmationOfRemove", ID_SETTINGS,
     [](QWidget& manager) {
       SelectTheEntry(manager, "1082");
       // The real message box, not the test's recorder.
       platform::MessageBoxHook recorder = platform::SetMessageBoxHook({});
       UI::GetDlgItem<QPushButton>(manager, "1053").click();
       // Put back once the box has ended, so later boxes are recorded again and the test can check
       // that there were none.
       platform::SetMessageBoxHook(std::move(recorder));
     }},
    {"AnEventsDetails", ID_EVENT_LOG,
     [](QWidget& viewer) {
       // The viewer's event list is filled for an entry, so the entry is picked before the event.
       SelectTheEntry(viewer, "1050");
       auto& events = UI::GetDlgItem<UI::EventListCtrl>(viewer, "1066");
       events.SelectRow(0);
       // Sent as a signal, without a real double click, on the first event's row.
       Q_EMIT events.doubleClicked(events.model()->index(0, 1));
     }},
};

class CloseUnderModalTest : public MainFrameTest, public ::testing::WithParamInterface<ModalInside> {};

// Another process asks the program to close (as the uninstaller does) while a modal window runs
// inside the entry manager or the event log viewer: the program closes as always, the modal ends
// as cancelled, and the window goes once the modal loop has returned to it.
TEST_P(CloseUnderModalTest, ARequestToCloseEndsTheModalAndTheProgram) {
  StoreEntries({UI::testing::MakeProperty(u"10.0.0.1", false)});
  UI::MainFrame& frame = StartNormal();
  // Gives the event details case a row to open; it is added before the viewer is shown.
  UI::testing::AddEvents(frame.GetCore().GetEntryManager(), FirstEntryID(), 1);
  frame.OnCommand(GetParam().command);
  QWidget* opened = GetParam().command == ID_SETTINGS ? frame.GetEntryManagerDlg() : frame.GetEventLogDlg();
  ASSERT_NE(opened, nullptr);
  // Turns null when the window is deleted, so it can be asked after the loop without touching a
  // dead object.
  const QPointer<QWidget> window(opened);

  // Once a modal window runs inside the modeless one, the close request comes from another thread.
  std::optional<std::string> answer;
  std::thread closer;
  QTimer watch;
  // Qt timers also fire in the nested loop of a modal window, so this polls while `open` is still
  // waiting.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QWidget* modal = QApplication::activeModalWidget();
    while (modal != nullptr && modal != window) modal = modal->parentWidget();
    // The climb through the parents ended without meeting the window, or no modal is active yet;
    // the next tick looks again.
    if (modal == nullptr) return;
    // Stopped before the thread starts, so just one request is sent; assigning to a thread that is
    // still joinable would end the process.
    watch.stop();
    // Sent from a thread of its own, as from another process, which leaves the GUI thread free to
    // carry out the close.
    closer = std::thread([&] { answer = platform::SendToInstance(kMainFrameChannelName, kCloseRequest); });
  });
  watch.start(10);
  // In the program's loop, as the program runs: the close handling ends it.
  QTimer::singleShot(0, [&] {
    // Runs from a zero timer, so the modal opens inside the program's loop and not before it.
    GetParam().open(*window);
    // No thread means that the modal ended, or never ran, before the timer saw it. Code 1 then
    // ends the loop and fails the assertion below instead of hanging.
    if (!closer.joinable()) QCoreApplication::exit(1);
  });
  ASSERT_EQ(QApplication::exec(), 0) << "no modal window ran";
  // The thread writes `answer`, so it must have finished before that is read.
  closer.join();
  EXPECT_EQ(answer, std::optional<std::string>(kClosedAnswer));
  EXPECT_TRUE(window.isNull()) << "gone once the loop returned";
  EXPECT_EQ(frame.GetEntryManagerDlg(), nullptr);
  EXPECT_EQ(frame.GetEventLogDlg(), nullptr);
  EXPECT_FALSE(tray_->Shown());
  EXPECT_EQ(app_->ExitInstance(0), 0);
  EXPECT_EQ(StoredEntries().size(), 1u) << "saved, and the remove was not confirmed";
  EXPECT_TRUE(BoxTexts().empty());
}

// Makes one test per table row, named after the row.
INSTANTIATE_TEST_SUITE_P(MainFrame, CloseUnderModalTest, ::testing::ValuesIn(kModalsInside),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, AnUnreadableDataFileStartsEmptyAndAnUnwritableOneEndsWith30) {
  // A directory in the file's place can be neither read nor written as a file, so both the load
  // and the final save fail.
  std::filesystem::create_directories(DataFile());
  // Something inside keeps the directory from being removed as an empty one.
  std::ofstream(DataFile() + "/keep") << "x";
  UI::MainFrame& frame = StartNormal();
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_LOAD_SETTINGS_ERROR)});
  frame.GetPopupMenu().ConstructSubMenu();
  EXPECT_TRUE(frame.GetPopupMenu().GetLoginMenu().actions().empty());
  // The empty database is not written over the file that failed; an entry added is.
  UI::testing::AddEntry(frame.GetCore().GetEntryManager(), UI::testing::MakeProperty(u"10.0.0.1", false));
  EXPECT_EQ(Exit(), 30);
  // In order: the load failure at the start, then the save failure at the exit.
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{Text(IDS_LOAD_SETTINGS_ERROR), Text(IDS_SAVE_SETTINGS_ERROR)}));
}

// A periodic save that fails says so when it fails, not only at the end; the next one that can
// write saves again.
TEST_F(MainFrameTest, APeriodicSaveThatFailsIsToldAtOnce) {
  StoreEntries({UI::testing::MakeProperty(u"10.0.0.1", false)});
  // A save every 20 ms brings the failure well within the wait.
  WriteConfig({{"REGULAR_SERIALIZE_INTERVAL_MS", "20"}});
  UI::MainFrame& frame = StartNormal();
  std::filesystem::remove(DataFile());
  // Put in the way only after a good start, so the load succeeds and just the saves fail.
  std::filesystem::create_directories(DataFile() + "/in-the-way");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !BoxTexts().empty(); }, 30000));
  EXPECT_EQ(BoxTexts().front(), Text(IDS_SAVE_SETTINGS_ERROR));
  std::filesystem::remove_all(DataFile());
  // A second entry tells a new save from the old file: the wait ends only when two entries are
  // stored.
  UI::testing::AddEntry(frame.GetCore().GetEntryManager(), UI::testing::MakeProperty(u"10.0.0.2", false));
  EXPECT_TRUE(QTest::qWaitFor([this] { return StoredEntries().size() == 2; }, 30000));
  EXPECT_EQ(Exit(), 0);
  // Several saves may have failed before the path was cleared, so the number of boxes is left open
  // and only their text is checked.
  for (const std::u16string& text : BoxTexts()) EXPECT_EQ(text, Text(IDS_SAVE_SETTINGS_ERROR));
}

TEST_F(MainFrameTest, ADamagedDataFileIsKeptAndTheBackupsEntriesComeBack) {
  using UI::testing::MakeProperty;
  StoreEntries({MakeProperty(u"10.0.0.1", false), MakeProperty(u"10.0.0.2", false), MakeProperty(u"10.0.0.3", false)});
  StartNormal();  // a good start: data.bak is made
  EXPECT_EQ(Exit(), 0);
  // These platform calls give a value that is false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(platform::WriteFileAtomically(DataFile(), "<damaged"));
  // Three starts, but a single load error is expected after them: the first restores the entries,
  // and the later two must find a good file.
  for (int start = 1; start <= 3; ++start) {
    MonitoredEntry::EntryManager& entries = StartNormal().GetCore().GetEntryManager();
    {
      // Released at the end of the block, before Exit shuts the program down.
      const MonitoredEntry::EntryLock lock(entries);
      EXPECT_EQ(entries.GetEntryDB().GetEntryList().size(), 3u) << start;
    }
    EXPECT_EQ(Exit(), 0);
  }
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_LOAD_SETTINGS_ERROR)});
  EXPECT_EQ(StoredEntries().size(), 3u);
  std::string bad;
  // Swaps the last three characters of the path for another ending, here the one under which the
  // damaged file was kept.
  ASSERT_FALSE(platform::ReadWholeFile(DataFile().substr(0, DataFile().size() - 3) + "bad", bad));
  EXPECT_EQ(bad, "<damaged");

  // Both damaged: the program runs empty and writes neither over them.
  ASSERT_FALSE(platform::WriteFileAtomically(DataFile(), "<damaged"));
  ASSERT_FALSE(platform::WriteFileAtomically(DataFile().substr(0, DataFile().size() - 3) + "bak", "<damaged too"));
  StartNormal();
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ReadDataFile(), std::optional<std::string>("<damaged"));
}

}  // namespace
}  // namespace Watchpost::testing
