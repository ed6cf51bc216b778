// "Event Log Viewer" against the running core and the simulated device: the entry's events in time
// order, bold while unread, marked read by a double click or All Confirm, and Refresh waking the
// entry's event monitor.
#include "UI/EventLogDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "CoreDialogsFixture.h"
#include "UI/EntryListCtrl.h"
#include "UI/EventDlg.h"
#include "UI/EventListCtrl.h"
#include "UI/Shell.h"
#include "UI/SingletonWnd.h"
#include "UI/Utility.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

// A guard against hanging, not a timing check.
constexpr int kWait = 30000;

// Missing seconds count as 0: 05:06 is earlier than 05:06:01 but equal to 05:06:00, and equal
// times give false whichever comes first. If the zone counted, 05:06 +0900 would be 20:06 GMT on
// the day before and so earlier; the expected false shows that it does not.
TEST(EventTimeOrderTest, TimesWithAndWithoutSecondsAreOrderedFieldByField) {
  const struct {
    const char* a;
    const char* b;
    bool earlier;
  } cases[] = {
      {"Thu, 04 Mar 2010 05:06 GMT", "Thu, 04 Mar 2010 05:06:01 GMT", true},
      {"Thu, 04 Mar 2010 05:06:01 GMT", "Thu, 04 Mar 2010 05:06 GMT", false},
      {"Thu, 04 Mar 2010 05:06 GMT", "Thu, 04 Mar 2010 05:06:00 GMT", false},  // equal: no order
      {"Thu, 04 Mar 2010 05:06:00 GMT", "Thu, 04 Mar 2010 05:06 GMT", false},
      {"Thu, 04 Mar 2010 05:07 GMT", "Thu, 04 Mar 2010 05:06:59 GMT", false},
      {"Wed, 31 Dec 2009 23:59:59 GMT", "Fri, 01 Jan 2010 00:00 GMT", true},
      {"Thu, 04 Mar 2010 05:06 +0900", "Thu, 04 Mar 2010 05:06 GMT", false},  // the zone is ignored
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsEarlierEventTime(RSS::EventTime(c.a), RSS::EventTime(c.b)), c.earlier) << c.a << " / " << c.b;
}

// Opens the viewer over a started core. Events are put straight into an entry's log, so most tests
// need no feed from the device.
class EventLogDlgTest : public CoreDialogsFixture {
 protected:
  // The core has to be started before it is asked for its event monitor manager, and Shell has to
  // know both managers before a test opens a window.
  void SetUp() override {
    CoreDialogsFixture::SetUp();
    StartCore();
    Shell::SetEntryManager(&Entries());
    Shell::SetEventMonitorManager(GetCore().GetEventMonitorManager());
  }
  // Undoes SetUp in reverse: the windows go first, while the managers they work with are still
  // set, then Shell's pointers are cleared before the base takes down what they point to.
  void TearDown() override {
    windows_.CloseForGood();
    Shell::SetEventMonitorManager(nullptr);
    Shell::SetEntryManager(nullptr);
    CoreDialogsFixture::TearDown();
  }

  EventLogDlg& Open() {
    EventLogDlg* dialog = windows_.Open([] { return new EventLogDlg(); });
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  // This overload would hide the inherited Entries() without arguments, which SetUp calls; the
  // using declaration further down keeps both visible.
  static EntryListCtrl& Entries(EventLogDlg& dialog) { return GetDlgItem<EntryListCtrl>(dialog, "1050"); }
  static EventListCtrl& Events(EventLogDlg& dialog) { return GetDlgItem<EventListCtrl>(dialog, "1066"); }
  // The row is the position of the id among the list's keys, so the second key gives row 1. An id
  // that is not listed gives the row after the last, so the entry has to be in the list already.
  static void Select(EventLogDlg& dialog, const ID& id) {
    EntryListCtrl& list = Entries(dialog);
    const auto& keys = *list.GetKeys();
    list.SelectRow(static_cast<int>(std::find(keys.begin(), keys.end(), id) - keys.begin()));
  }
  static bool Enabled(EventLogDlg& dialog, const char* name) {
    return GetDlgItem<QPushButton>(dialog, name).isEnabled();
  }
  // Each row of the event list: its remarks, and whether they are bold.
  static std::vector<std::pair<QString, bool>> Rows(EventLogDlg& dialog) {
    std::vector<std::pair<QString, bool>> rows;
    // Reads the model, not the painted list: column 3 holds the remarks, and its font role tells
    // whether the row is bold.
    QAbstractItemModel& model = *Events(dialog).model();
    for (int row = 0; row < model.rowCount(); ++row)
      rows.emplace_back(model.index(row, 3).data().toString(),
                        model.index(row, 3).data(Qt::FontRole).value<QFont>().bold());
    return rows;
  }
  // Different loopback hosts can be given, all with the simulator's HTTP port. With monitoring
  // off, an entry keeps just the events a test logs.
  ID AddOn(const std::u16string& host, bool monitoring) {
    MonitoredEntry::EntryProperty property = Property(host, HttpPort());
    property.SetMonitoring(monitoring);
    return AddEntry(property);
  }
  void Log(const ID& id, const std::u16string& info, const std::string& time, bool read = false) {
    // The change is made on another thread, so an open viewer has to take it up as a change from
    // outside the GUI.
    OnOtherThread(Monitor::testing::MonitorHost::Entries(), [&](MonitoredEntry::Transaction& t) {
      auto entry = Monitor::testing::MonitorHost::Entries().GetEntryDB().GetEntryCopy(id);
      auto log = entry->GetEventLog();
      const ID event =
          log->Append(MonitoredEntry::EventProperty(u"Scan", info, std::nullopt, std::nullopt, RSS::EventTime(time)));
      // An event is appended unread. For a read one, a copy is marked and put back under the same
      // ID, still within the one transaction.
      if (read) {
        MonitoredEntry::Event copy = log->GetEvent(event);
        copy.SetRead(true);
        log->SetEvent(copy);
      }
      entry->SetEventLog(log);
      t.SetEntry(entry);
    });
  }
  bool IsRead(const ID& entry, int event) { return GetEntry(entry).GetEventLogRef().GetEvent(ID(event)).IsRead(); }
  using Monitor::testing::MonitorHost::Entries;

  SingletonWnd<EventLogDlg> windows_;
};

TEST_F(EventLogDlgTest, TheSelectedEntrysEventsLatestFirstAndBoldWhileUnread) {
  // The events are logged out of time order. "middle" at 05:07 and "same minute" at 05:07:00 are
  // equal in time, and the expected rows show that equal ones keep the order in which they were
  // logged, even though the list runs latest first.
  const ID entry = AddOn(u"127.0.0.9", false);
  Log(entry, u"oldest", "Thu, 04 Mar 2010 05:06:30 GMT", true);
  Log(entry, u"latest, no seconds", "Thu, 04 Mar 2010 05:08 GMT");
  Log(entry, u"middle, no seconds", "Thu, 04 Mar 2010 05:07 GMT", true);
  Log(entry, u"same minute, seconds", "Thu, 04 Mar 2010 05:07:00 GMT");
  EventLogDlg& dialog = Open();
  EXPECT_EQ(dialog.windowTitle(), "Event Log Viewer");

  // Nothing selected: an empty right-hand side.
  EXPECT_EQ(Events(dialog).ItemCount(), 0);
  for (const char* button : {"1051", "1115", "1116"}) EXPECT_FALSE(Enabled(dialog, button));
  EXPECT_EQ(GetDlgItem<QLabel>(dialog, "1102").text(), "");

  Select(dialog, entry);
  EXPECT_EQ(GetDlgItem<QLabel>(dialog, "1102").text(), "Simulated MFP");
  EXPECT_EQ(GetDlgItem<QLabel>(dialog, "1103").text(), "Alice Able");
  EXPECT_EQ(Rows(dialog), (std::vector<std::pair<QString, bool>>{{"latest, no seconds", true},
                                                                 {"middle, no seconds", false},
                                                                 {"same minute, seconds", true},
                                                                 {"oldest", false}}));
  // Seconds are shown just where the event's time had them: 05:08 stays without, 05:06:30 keeps
  // its 30.
  EXPECT_EQ(Events(dialog).model()->index(0, 2).data().toString(), "2010/03/04 05:08");
  EXPECT_EQ(Events(dialog).model()->index(3, 2).data().toString(), "2010/03/04 05:06:30");
  // All Confirm depends on unread events and not on monitoring, so it is enabled while the other
  // two are off.
  EXPECT_TRUE(Enabled(dialog, "1116"));
  EXPECT_FALSE(Enabled(dialog, "1051")) << "monitoring off";
  EXPECT_FALSE(Enabled(dialog, "1115")) << "monitoring off";
  platform_testing::SaveScreenshot(dialog, "event_log");

  // A new event comes at the top, in bold, without user action.
  Log(entry, u"newest", "Thu, 04 Mar 2010 06:00:00 GMT");
  // The list follows the change later, through the event loop, so the test waits for the fifth row
  // before it looks at the first.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(dialog).size() == 5; }, kWait));
  EXPECT_EQ(Rows(dialog).front(), std::make_pair(QString("newest"), true));
}

TEST_F(EventLogDlgTest, ADoubleClickMarksTheEventReadBeforeItsDetailsShow) {
  const ID entry = AddOn(u"127.0.0.9", false);
  Log(entry, u"only", "Thu, 04 Mar 2010 05:06:30 GMT");
  EventLogDlg& dialog = Open();
  Select(dialog, entry);
  EventListCtrl& events = Events(dialog);
  events.SelectRow(0);

  // Stays empty if the details never open, which tells that failure apart from an event that was
  // still unread.
  std::optional<bool> readWhenShown;
  // Arranged before the signal is emitted, because the details dialog is modal and holds up the
  // emit until it is rejected here. Event 0 is the first and only one logged.
  WhenModal(dialog, "EventDlg", [&](QWidget& details) {
    readWhenShown = IsRead(entry, 0);
    static_cast<QDialog&>(details).reject();
  });
  Q_EMIT events.doubleClicked(events.model()->index(0, 1));
  EXPECT_EQ(readWhenShown, std::optional<bool>(true));
  // The event is already read in the entry, but the row loses its bold type only when the list has
  // been refreshed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Rows(dialog).front().second; }, kWait)) << "shown in normal weight";
}

TEST_F(EventLogDlgTest, AllConfirmMarksEveryEventAndDisablesItself) {
  const ID entry = AddOn(u"127.0.0.9", false);
  for (int i = 0; i < 3; ++i)
    Log(entry, u"event " + std::u16string(1, u'1' + i), "Thu, 04 Mar 2010 05:0" + std::to_string(i) + ":00 GMT");
  EventLogDlg& dialog = Open();
  Select(dialog, entry);
  ASSERT_TRUE(Enabled(dialog, "1116"));
  Click(dialog, "1116");
  // Checked before any events are processed, so the click itself must disable the button and mark
  // the log. The wait below covers the rows, and the last check makes sure that the refresh does
  // not enable the button again.
  EXPECT_FALSE(Enabled(dialog, "1116"));
  EXPECT_EQ(GetEntry(entry).GetEventLogRef().GetUnreadCount(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& row : Rows(dialog))
          if (row.second) return false;
        return true;
      },
      kWait));
  EXPECT_FALSE(Enabled(dialog, "1116")) << "nothing unread after the refresh";
}

TEST_F(EventLogDlgTest, RefreshFetchesTheEntrysFeedAtOnce) {
  const ID entry = AddOn(u"127.0.0.1", true);
  ASSERT_TRUE(WaitForState(entry, 1, 0));
  // The monitor's own first fetch has to be counted before the click. Otherwise the second fetch
  // could not be put down to Refresh.
  ASSERT_TRUE(Monitor::testing::Eventually([&] { return Count(Monitor::testing::kFeedPath) == 1; }));
  EventLogDlg& dialog = Open();
  Select(dialog, entry);
  ASSERT_TRUE(Enabled(dialog, "1051"));
  Click(dialog, "1051");
  EXPECT_TRUE(Monitor::testing::Eventually([&] { return Count(Monitor::testing::kFeedPath) == 2; }))
      << "the check interval is an hour";

  // Login: the device's page for the user.
  Click(dialog, "1115");
  ASSERT_EQ(OpenedUrls().size(), 1u);
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "IFM"), "3");
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "UN"), "alice");

  // Monitoring switched off elsewhere: both disabled.
  ChangeEntry(entry, [](MonitoredEntry::EntryProperty& property) { property.SetMonitoring(false); });
  // The property is changed in the entry and not through the dialog, so the buttons follow once
  // the viewer has been told; hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Enabled(dialog, "1051") && !Enabled(dialog, "1115"); }, kWait));
}

TEST_F(EventLogDlgTest, EveryMnemonicReachesItsControl) {
  const ID entry = AddOn(u"127.0.0.9", false);
  Log(entry, u"only", "Thu, 04 Mar 2010 05:06:30 GMT");
  EventLogDlg& dialog = Open();
  // The entry is selected so that its device, user and event texts are in place when the labels
  // are checked for cut text.
  Select(dialog, entry);
  for (const std::string& fault : platform_testing::MnemonicFaults(dialog)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(dialog)) ADD_FAILURE() << fault;
  platform_testing::SaveScreenshot(dialog, "event_log_viewer");
}

}  // namespace
}  // namespace Watchpost::UI::testing
