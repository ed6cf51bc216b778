// "User Monitor Settings" against the running core and the simulated device: the buttons, the
// monitoring switch with its wait for the subscriber, the limit of entries, removal and the
// device's notification page.
#include "UI/EntryManagerDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QApplication>
#include <QTest>

#include "CoreDialogsFixture.h"
#include "System/ConfigSnapshot.h"
#include "UI/EntryListCtrl.h"
#include "UI/EntryWizard.h"
#include "UI/Message.h"
#include "UI/Shell.h"
#include "UI/SingletonWnd.h"
#include "UI/Strings.h"
#include "UI/Utility.h"
#include "devicesim/faults.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

// A guard against hanging, not a timing check.
constexpr int kWait = 30000;

// Runs the dialog on the started core, with Shell pointing at the core's entry manager between
// SetUp and TearDown.
class EntryManagerDlgTest : public CoreDialogsFixture {
 protected:
  void SetUp() override {
    CoreDialogsFixture::SetUp();
    StartCore();
    Shell::SetEntryManager(&Entries());
  }
  void TearDown() override {
    // The windows go first, while Shell still has the manager; Shell's pointer is cleared before
    // the base class takes its part down.
    windows_.CloseForGood();
    Shell::SetEntryManager(nullptr);
    CoreDialogsFixture::TearDown();
  }

  // The dialog as the main frame opens it.
  EntryManagerDlg& Open() {
    EntryManagerDlg* dialog = windows_.Open([] { return new EntryManagerDlg(); });
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  static EntryListCtrl& List(EntryManagerDlg& dialog) { return GetDlgItem<EntryListCtrl>(dialog, "1082"); }
  // The row of the entry `id`.
  static void Select(EntryManagerDlg& dialog, const ID& id) {
    EntryListCtrl& list = List(dialog);
    const auto& keys = *list.GetKeys();
    // The position in the keys is the row number, so the second key selects row 1. An id that is
    // not listed gives the number of keys, one past the last row.
    list.SelectRow(static_cast<int>(std::find(keys.begin(), keys.end(), id) - keys.begin()));
  }
  static std::map<std::string, bool> Buttons(EntryManagerDlg& dialog) {
    std::map<std::string, bool> enabled;
    for (const char* name : {"1055", "1054", "1083", "1053", "1052", "IDOK"})
      enabled[name] = GetDlgItem<QPushButton>(dialog, name).isEnabled();
    return enabled;
  }
  ID AddOn(std::uint16_t port, bool monitoring) {
    MonitoredEntry::EntryProperty property = Property(u"127.0.0.1", port);
    property.SetMonitoring(monitoring);
    return AddEntry(property);
  }

  SingletonWnd<EntryManagerDlg> windows_;
};

TEST_F(EntryManagerDlgTest, ButtonsFollowTheSelectionAndTheMonitoringSwitch) {
  const ID off = AddOn(HttpPort(), false);
  EntryManagerDlg& dialog = Open();
  EXPECT_EQ(dialog.windowTitle(), "User Monitor Settings");
  ASSERT_EQ(List(dialog).ItemCount(), 1);
  // Nothing is selected yet, so only 1083 and IDOK, which need no entry, are enabled.
  EXPECT_EQ(Buttons(dialog),
            (std::map<std::string, bool>{
                {"1055", false}, {"1054", false}, {"1083", true}, {"1053", false}, {"1052", false}, {"IDOK", true}}));
  Select(dialog, off);
  EXPECT_TRUE(Buttons(dialog)["1055"]);
  EXPECT_TRUE(Buttons(dialog)["1053"]);
  EXPECT_TRUE(Buttons(dialog)["1052"]);
  EXPECT_FALSE(Buttons(dialog)["1054"]) << "monitoring is off";

  Click(dialog, "1055");
  // Read without polling: the click itself waits for the subscriber, so the state must already be
  // 1 here.
  EXPECT_EQ(GetEntry(off).GetProperty().GetSubscribeState(), 1) << "returns once subscribed";
  // The button's state may follow the subscription later through the event loop, so this one is
  // polled.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Buttons(dialog)["1054"]; }, kWait));
  EXPECT_TRUE(Buttons(dialog)["1055"]);
  platform_testing::SaveScreenshot(dialog, "entry_manager");
}

TEST_F(EntryManagerDlgTest, SwitchingOnTurnsOffTheOtherMonitoredEntryOfTheHost) {
  const ID monitored = AddOn(HttpPort(), true);
  // Waits for the first entry's subscription, so that the later switch acts on a settled entry and
  // not on one still being subscribed.
  ASSERT_TRUE(WaitForState(monitored, 1, 0));
  // A second entry of the host (a new entry never has a stored host; an edit can give it one).
  MonitoredEntry::EntryProperty property = Property(u"127.0.0.9", HttpPort());
  property.SetMonitoring(false);
  const ID other = AddEntry(property);
  ChangeEntry(other, [&](MonitoredEntry::EntryProperty& changed) {
    changed.SetMFP(MonitoredEntry::MFP(u"Simulated MFP", u"127.0.0.1", HttpPort(), HttpsPort(), false));
  });
  EntryManagerDlg& dialog = Open();
  Select(dialog, other);
  Click(dialog, "1055");
  EXPECT_TRUE(GetEntry(other).IsMonitoring());
  EXPECT_EQ(GetEntry(other).GetProperty().GetSubscribeState(), 1);
  EXPECT_FALSE(GetEntry(monitored).IsMonitoring());

  // Switching off: the unsubscription's state.
  Click(dialog, "1055");
  EXPECT_FALSE(GetEntry(other).IsMonitoring());
  EXPECT_EQ(GetEntry(other).GetProperty().GetSubscribeState(), 2);
}

TEST_F(EntryManagerDlgTest, ADeviceThatNeverAnswersEndsTheWaitAtItsLimit) {
  // Shortens the wait to 300 ms, so that the click comes back soon although the device stays
  // silent.
  ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS = 300;
  // Set before the click, so that the subscription request already meets the silent device.
  Faults().Set(Monitor::testing::kSubscribePath, devicesim::Fault::Do(devicesim::FaultAction::NoAnswer));
  const ID entry = AddOn(HttpPort(), false);
  EntryManagerDlg& dialog = Open();
  Select(dialog, entry);
  Click(dialog, "1055");
  EXPECT_TRUE(GetEntry(entry).IsMonitoring());
  // Monitoring stays switched on although the wait ran out; the state is still 0 because no answer
  // came.
  EXPECT_EQ(GetEntry(entry).GetProperty().GetSubscribeState(), 0) << "returned without an answer";
  EXPECT_TRUE(GetDlgItem<QPushButton>(dialog, "1055").isEnabled());
  Faults().ClearAll();
}

TEST_F(EntryManagerDlgTest, AddStartsTheWizardOnlyBelowTheLimit) {
  // With a limit of 2, the one stored entry leaves room for the wizard; the entry added further
  // down fills the limit and the same button shows message 120.
  ConfigSnapshot::ENTRY_MAX = 2;
  AddOn(HttpPort(), false);
  EntryManagerDlg& dialog = Open();
  bool wizardShown = false;
  // The watch has to be set before the click, because the click does not return until the modal
  // wizard is closed. Rejecting the wizard adds no entry, so the count stays at 1.
  WhenModal(
      dialog, "EntryWizard", [](QWidget& wizard) { static_cast<QDialog&>(wizard).reject(); }, &wizardShown);
  Click(dialog, "1083");
  EXPECT_TRUE(wizardShown);
  EXPECT_TRUE(boxes_.boxes.empty());

  wizardShown = false;
  AddEntry(MakeProperty(u"10.0.0.2", false));
  // This watch is expected to find nothing, so its timer would keep running. Its owner is a local
  // declared after `wizardShown`, so the timer is destroyed before the flag it writes to.
  QObject owner;
  WhenModal(
      owner, "EntryWizard", [](QWidget& wizard) { static_cast<QDialog&>(wizard).reject(); }, &wizardShown);
  // Add runs the wizard modal within the click, where the watch answers it: once the click
  // returns, a wizard that opened has been seen.
  Click(dialog, "1083");
  EXPECT_FALSE(wizardShown);
  ASSERT_EQ(boxes_.Texts(), std::vector<std::u16string>{LoadLrcString(120)});
  // The mask keeps the icon bits of the box type and drops the buttons: an OK box with the error
  // icon is 0x10, and 0x10 & 0xF0 is MB_ICONERROR.
  EXPECT_EQ(boxes_.boxes[0].type & 0xF0, MB_ICONERROR);
}

TEST_F(EntryManagerDlgTest, ChangesOfOthersShowWithoutUserAction) {
  EntryManagerDlg& dialog = Open();
  EXPECT_EQ(List(dialog).ItemCount(), 0);
  const ID added = AddEntry(MakeProperty(u"10.0.0.3", false));
  // The entry is committed on another thread and the list catches up through the event loop, so
  // the row is polled for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return List(dialog).ItemCount() == 1; }, kWait));
  ChangeEntry(added, [](MonitoredEntry::EntryProperty& property) {
    property.SetMFP(MonitoredEntry::MFP(u"Renamed", u"10.0.0.3", 80, 443, false));
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return List(dialog).model()->index(0, 0).data().toString() == "Renamed"; }, kWait));

  // Closed and opened again: a new window with the current entries.
  dialog.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return windows_.Get() == nullptr; }, kWait));  // the closed window goes
  EXPECT_EQ(windows_.Get(), nullptr);
  AddEntry(MakeProperty(u"10.0.0.4", false));
  // No wait here: the new window must list both the renamed entry and the one added while no
  // window was open as soon as it opens.
  EXPECT_EQ(List(Open()).ItemCount(), 2);
}

TEST_F(EntryManagerDlgTest, RemoveAsksAndRefreshesAtOnce) {
  const ID first = AddEntry(MakeProperty(u"10.0.0.5", false));
  AddEntry(MakeProperty(u"10.0.0.6", false));
  EntryManagerDlg& dialog = Open();
  Select(dialog, first);
  // No must leave both entries in place; the same click with Yes below then removes the selected
  // one, which also shows that the selection survived the refusal.
  boxes_.answer = IDNO;
  Click(dialog, "1053");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{LoadLrcString(115)});
  EXPECT_EQ(List(dialog).ItemCount(), 2);

  boxes_.answer = IDYES;
  Click(dialog, "1053");
  EXPECT_EQ(List(dialog).ItemCount(), 1) << "at once";
  // Taken after the last click, as it is held until the test ends.
  const MonitoredEntry::EntryLock lock(Entries());
  EXPECT_FALSE(Entries().GetEntryDB().Exists(first));
}

TEST_F(EntryManagerDlgTest, NotificationItemsOpensTheDevicesPageForTheUser) {
  // Monitored from the start, since 1054 stays disabled for an entry whose monitoring is off.
  const ID entry = AddOn(HttpPort(), true);
  EntryManagerDlg& dialog = Open();
  Select(dialog, entry);
  Click(dialog, "1054");
  ASSERT_EQ(OpenedUrls().size(), 1u);
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "IFM"), "4");
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "UN"), "alice");
  EXPECT_NE(OpenedUrls()[0].find("127.0.0.1:" + std::to_string(HttpPort())), std::string::npos);
}

TEST_F(EntryManagerDlgTest, EveryMnemonicReachesItsControl) {
  AddOn(HttpPort(), true);
  EntryManagerDlg& dialog = Open();
  // A selected row enables the buttons that depend on a selection, so the checks see the dialog as
  // it is in use.
  List(dialog).SelectRow(0);
  for (const std::string& fault : platform_testing::MnemonicFaults(dialog)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(dialog)) ADD_FAILURE() << fault;
  platform_testing::SaveScreenshot(dialog, "entry_manager");
}

}  // namespace
}  // namespace Watchpost::UI::testing
