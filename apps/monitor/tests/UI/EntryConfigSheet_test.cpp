// "Detail Settings" against a real entry manager: what OK accepts, what it writes and what it
// leaves alone.
#include "UI/EntryConfigSheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
#include <thread>

#include "EntryDialogsFixture.h"
#include "findhawk_testing/findhawk_testing.h"
#include "UI/SpinButtonCtrl.h"
#include "UI/Utility.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

using MonitoredEntry::Config;

// Gives each test two monitored entries on different hosts. The sheet edits id_; other_ is there
// for host conflicts and to show that the rest of the database is left alone.
class EntryConfigSheetTest : public EntryDialogsFixture {
 protected:
  void SetUp() override {
    EntryDialogsFixture::SetUp();
    id_ = Add(u"10.0.0.1", true);
    other_ = Add(u"10.0.0.2", true);
  }

  // Opens the sheet on `page` (0 machine, 1 user, 2 settings).
  std::unique_ptr<EntryConfigSheet> Open(int page = 0) {
    // The sheet is shown before the page is chosen, as a user would do it. The caller owns it, so
    // it is destroyed with the returned pointer.
    auto sheet = std::make_unique<EntryConfigSheet>(entries_, id_);
    sheet->show();
    GetDlgItem<QTabWidget>(*sheet, "AFX_IDC_TAB_CONTROL").setCurrentIndex(page);
    return sheet;
  }
  static bool OkEnabled(EntryConfigSheet& sheet) { return GetDlgItem<QPushButton>(sheet, "IDOK").isEnabled(); }
  static void Ok(EntryConfigSheet& sheet) {
    QTest::mouseClick(&GetDlgItem<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  }

  ID id_, other_;
};

// Each case makes one edit on a new sheet and looks only at whether OK is enabled. OK is never
// pressed, so the stored entry stays the same from case to case.
TEST_F(EntryConfigSheetTest, OkFollowsTheValidityOfEveryShownPage) {
  struct Case {
    const char* what;
    int page;
    std::function<void(EntryConfigSheet&)> edit;
    bool ok;
  };
  // Returns the edit as a function because the sheet it applies to does not exist until the loop
  // below opens it.
  const auto type = [](const char* name, const QString& text) {
    return [name, text](EntryConfigSheet& sheet) { GetDlgItem<QLineEdit>(sheet, name).setText(text); };
  };
  const auto manualSsl = [](bool ssl, const QString& https) {
    return [ssl, https](EntryConfigSheet& sheet) {
      GetDlgItem<QCheckBox>(sheet, "1056").click();
      // click() toggles, so it is used only when the box does not yet show the wanted state. 1056
      // is the manual entry switch and is turned on first, since the port edits are read-only
      // without it.
      if (GetDlgItem<QCheckBox>(sheet, "1057").isChecked() != ssl) GetDlgItem<QCheckBox>(sheet, "1057").click();
      GetDlgItem<QLineEdit>(sheet, "1062").setText(https);
    };
  };
  // Limits are entered in minutes or seconds but kept in milliseconds, so large input must be
  // rejected before the multiplication can wrap. 4294968 seconds are 4294968000 ms, which in 32
  // bits would become 704 and look like a valid erase time; 71583 minutes likewise exceed 2^32 ms.
  // The erase maximum of 100000000 ms makes 100000 seconds the last accepted value.
  const Case cases[] = {
      {"as loaded", 0, [](EntryConfigSheet&) {}, true},
      {"28 ASCII characters", 1, type("1063", QString(28, 'p')), true},
      {"29 characters", 1, type("1063", QString(29, 'p')), false},
      {"a character above 127", 1, type("1063", QString::fromUtf8("pass\u00e9")), false},
      {"SSL with an empty HTTPS port", 0, manualSsl(true, ""), false},
      {"no SSL with an empty HTTPS port", 0, manualSsl(false, ""), true},
      {"SSL with an HTTPS port", 0, manualSsl(true, "8443"), true},
      {"an empty host", 0, type("1060", ""), false},
      {"60 minutes", 2, type("1065", "60"), true},
      {"61 minutes", 2, type("1065", "61"), false},
      {"minutes beyond 32 bits of milliseconds", 2, type("1065", "71583"), false},
      {"minutes far beyond 32 bits", 2, type("1065", "2147483647"), false},
      {"no interval", 2, type("1065", ""), false},
      {"erase time 0 with minimum 0", 2, type("1118", "0"), true},
      {"erase time above its range", 2, type("1118", "100001"), false},
      {"seconds beyond 32 bits of milliseconds", 2, type("1118", "4294968"), false},
      {"no events kept", 2, type("1064", "0"), false},
      {"50 events kept", 2, type("1064", "50"), true},
      {"51 events kept", 2, type("1064", "51"), false},
  };
  for (const Case& c : cases) {
    auto sheet = Open(c.page);
    c.edit(*sheet);
    EXPECT_EQ(OkEnabled(*sheet), c.ok) << c.what;
    // Another page does not make an invalid one valid.
    GetDlgItem<QTabWidget>(*sheet, "AFX_IDC_TAB_CONTROL").setCurrentIndex((c.page + 1) % 3);
    EXPECT_EQ(OkEnabled(*sheet), c.ok) << c.what << " after switching pages";
  }
}

TEST_F(EntryConfigSheetTest, SettingsAreStoredInMillisecondsAndALowerMaximumDropsTheOldestEvents) {
  AddEvents(id_, 5);
  // Entries are changed by copying, editing the copy and handing it to a transaction. The values
  // differ from those saved later, so each edit below is visible in the result.
  OnOtherThread(entries_, [&](MonitoredEntry::Transaction& t) {
    auto entry = entries_.GetEntryDB().GetEntryCopy(id_);
    auto property = entry->GetProperty();
    property.SetConfig(Config{25, 3600000, true, 5000, false, true});
    entry->SetProperty(property);
    t.SetEntry(entry);
  });
  auto sheet = Open(2);
  // 3600000 ms / 60000 = 60 minutes, and 5000 ms / 1000 = 5 seconds on the next line.
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1065").text(), "60");
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1118").text(), "5");
  EXPECT_EQ(GetDlgItem<QLabel>(*sheet, "1098").text(), "(Max.50)");
  EXPECT_EQ(GetDlgItem<QLabel>(*sheet, "1099").text(), "minutes(1-60)");
  EXPECT_EQ(GetDlgItem<QLabel>(*sheet, "1120").text(), "minutes(0-100000)");
  GetDlgItem<QLineEdit>(*sheet, "1065").setText("30");
  GetDlgItem<QLineEdit>(*sheet, "1118").setText("10");
  GetDlgItem<QLineEdit>(*sheet, "1064").setText("3");
  // Toggles the fifth setting, stored as false above and expected as true after OK.
  GetDlgItem<QCheckBox>(*sheet, "1122").click();
  platform_testing::SaveScreenshot(*sheet, "entry_config_settings");
  Ok(*sheet);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);

  const MonitoredEntry::Entry entry = GetEntry(id_);
  // Converted back on saving: 30 minutes become 1800000 ms and 10 seconds become 10000 ms.
  EXPECT_EQ(entry.GetProperty().GetConfig(), (Config{3, 1800000, true, 10000, true, true}));
  std::vector<std::u16string> kept;
  for (const MonitoredEntry::Event& event : entry.GetEventLogRef()) kept.push_back(event.GetProperty().GetInfo());
  // Of five events with a new maximum of 3, the two oldest go and the order of the rest is kept.
  EXPECT_EQ(kept, (std::vector<std::u16string>{u"event 3", u"event 4", u"event 5"}));
  EXPECT_EQ(entry.GetEventLogRef().GetMax(), 3);

  // Raising it only raises the maximum.
  sheet = Open(2);
  GetDlgItem<QLineEdit>(*sheet, "1064").setText("30");
  Ok(*sheet);
  // Events dropped by the lower maximum do not return, so the count stays 3 while the maximum
  // becomes 30.
  EXPECT_EQ(GetEntry(id_).GetEventLogRef().GetEventList().size(), 3u);
  EXPECT_EQ(GetEntry(id_).GetEventLogRef().GetMax(), 30);
}

TEST_F(EntryConfigSheetTest, OkWritesOnlyThePagesShown) {
  auto sheet = Open(0);
  GetDlgItem<QCheckBox>(*sheet, "1056").click();
  GetDlgItem<QLineEdit>(*sheet, "1060").setText("10.0.0.9");
  platform_testing::SaveScreenshot(*sheet, "entry_config_machine");
  // Meanwhile a monitor changes the settings and another window the password; the pages not
  // shown must not put back what the sheet would have read.
  std::thread([&] {
    // The change is committed and the thread joined before OK is pressed, so the sheet saves on
    // top of newer data. It must therefore take the current entry and replace only the machine
    // part, not write back a copy from when it was opened.
    MonitoredEntry::Transaction t(entries_);
    auto entry = entries_.GetEntryDB().GetEntryCopy(id_);
    auto property = entry->GetProperty();
    property.SetConfig(Config{7, 120000, false, 5000, true, false});
    auto user = property.GetUser();
    user.SetPassword(MonitoredEntry::Password(u"changed"));
    property.SetUser(user);
    entry->SetProperty(property);
    t.SetEntry(entry);
    t.Commit();
  }).join();
  Ok(*sheet);
  const MonitoredEntry::Entry entry = GetEntry(id_);
  EXPECT_EQ(entry.GetProperty().GetMFP().GetHost(), u"10.0.0.9");
  EXPECT_EQ(entry.GetProperty().GetConfig(), (Config{7, 120000, false, 5000, true, false}));
  EXPECT_EQ(entry.GetProperty().GetUser().GetPassword().ToString(), u"changed");
}

// The page also shows the account, so the check covers the neighbouring user fields: ID and name
// must survive a password change. 28 characters is the longest password accepted.
TEST_F(EntryConfigSheetTest, PasswordIsMaskedAndReplacesOnlyThePassword) {
  auto sheet = Open(1);
  auto& password = GetDlgItem<QLineEdit>(*sheet, "1063");
  EXPECT_EQ(password.echoMode(), QLineEdit::Password);
  EXPECT_EQ(password.text(), "pw-10.0.0.1");
  EXPECT_EQ(GetDlgItem<QLabel>(*sheet, "1094").text(), "account-10.0.0.1");
  password.setText(QString(28, 'x'));
  platform_testing::SaveScreenshot(*sheet, "entry_config_user");
  Ok(*sheet);
  const MonitoredEntry::User user = GetEntry(id_).GetProperty().GetUser();
  EXPECT_EQ(user.GetPassword().ToString(), std::u16string(28, u'x'));
  EXPECT_EQ(user.GetID(), u"account-10.0.0.1");
  EXPECT_EQ(user.GetName(), std::optional<std::u16string>(u"User 10.0.0.1"));
}

// Two monitored entries may not share a host. The sheet settles the conflict by accepting the edit
// and switching monitoring off for the edited entry; the one that already had the host keeps its
// monitoring.
TEST_F(EntryConfigSheetTest, AHostAnotherMonitoredEntryUsesIsStoredWithMonitoringOff) {
  auto sheet = Open(0);
  GetDlgItem<QCheckBox>(*sheet, "1056").click();
  GetDlgItem<QLineEdit>(*sheet, "1060").setText("10.0.0.2");
  Ok(*sheet);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(GetEntry(id_).GetProperty().GetMFP().GetHost(), u"10.0.0.2");
  EXPECT_FALSE(GetEntry(id_).IsMonitoring());
  EXPECT_TRUE(GetEntry(other_).IsMonitoring());
}

TEST_F(EntryConfigSheetTest, AnEntryRemovedMeanwhileClosesTheSheetAndNothingIsWritten) {
  // Removed before OK: nothing comes back.
  auto sheet = Open(2);
  GetDlgItem<QLineEdit>(*sheet, "1064").setText("3");
  // The entry disappears while the sheet is open with a valid edit. OK must then end as a
  // rejection, and the count of 1 below shows that saving did not add the entry again.
  Erase(id_);
  Ok(*sheet);
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Count(), 1u);

  // Removed before it opens: it closes right after.
  auto late = std::make_unique<EntryConfigSheet>(entries_, id_);
  late->show();
  // The sheet does not close inside show() but once events are processed, so the wait runs the
  // event loop until it is hidden.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !late->isVisible(); }));
  EXPECT_FALSE(late->isVisible());
  EXPECT_EQ(late->result(), QDialog::Rejected);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(EntryConfigSheetTest, ManualEntrySwitchesTheEditsAndChangeMachine) {
  auto sheet = Open(0);
  auto& change = GetDlgItem<QPushButton>(*sheet, "1084");
  // Going back to false at the end shows that the switch works in both directions, not only from
  // the state in which the sheet opened.
  for (const bool manual : {false, true, false}) {
    if (GetDlgItem<QCheckBox>(*sheet, "1056").isChecked() != manual) GetDlgItem<QCheckBox>(*sheet, "1056").click();
    EXPECT_EQ(change.isEnabled(), !manual);
    for (const char* edit : {"1060", "1061", "1062"})
      EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, edit).isReadOnly(), !manual) << edit;
  }
  // The erase time follows the notice switch.
  GetDlgItem<QTabWidget>(*sheet, "AFX_IDC_TAB_CONTROL").setCurrentIndex(2);
  // Notice starts switched on, so this click turns it off and locks both the erase time edit and
  // its spin button.
  GetDlgItem<QCheckBox>(*sheet, "1058").click();
  EXPECT_TRUE(GetDlgItem<QLineEdit>(*sheet, "1118").isReadOnly());
  EXPECT_FALSE(GetDlgItem<SpinButtonCtrl>(*sheet, "1119").isEnabled());
  // The spins step within their ranges.
  auto& spin = GetDlgItem<SpinButtonCtrl>(*sheet, "1109");
  GetDlgItem<QLineEdit>(*sheet, "1065").setText("60");
  // 60 is the upper end of the range, so a step up changes nothing and the step down after it
  // gives 59.
  spin.Step(1);
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1065").text(), "60");
  spin.Step(-1);
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1065").text(), "59");
}

TEST_F(EntryConfigSheetTest, ChangeMachineTakesTheDeviceChosenInTheSearchDialog) {
  // Two devices are offered so that picking the first is a choice. Its ports differ from the
  // defaults 80 and 443, which shows that they come from the search result.
  findhawk_testing::WriteIni(
      "[Address0]\nStatus=1\nIPv4=10.0.0.7\nMachineName=Seventh\nHTTP=8080\nHTTPS=8443\n"
      "[Address1]\nStatus=1\nIPv4=10.0.0.8\nMachineName=Eighth\nHTTP=80\nHTTPS=443\n");
  auto sheet = Open(0);
  GetDlgItem<QCheckBox>(*sheet, "1057").setChecked(true);  // shown, not yet taken
  const auto choose = [](QWidget& dialog) {
    GetDlgItem<QTreeWidget>(dialog, "6014").topLevelItem(0)->setSelected(true);
    GetDlgItem<QPushButton>(dialog, "IDOK").click();
  };
  bool shown = false;
  // The handler is registered before the click because the click opens the modal dialog, and the
  // choice has to be made while that is up. The shown flag guards against the dialog never
  // appearing, which would leave choose unrun.
  WhenModal(*sheet, "CFindhawkDlg", choose, &shown);
  GetDlgItem<QPushButton>(*sheet, "1084").click();
  ASSERT_TRUE(shown);
  EXPECT_EQ(GetDlgItem<QLabel>(*sheet, "1087").text(), "Seventh");
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1060").text(), "10.0.0.7");
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1061").text(), "8080");
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1062").text(), "8443");
  EXPECT_TRUE(GetDlgItem<QCheckBox>(*sheet, "1057").isChecked()) << "SSL stays";
  EXPECT_FALSE(GetDlgItem<QCheckBox>(*sheet, "1056").isChecked());

  // Cancelled: nothing changes.
  WhenModal(*sheet, "CFindhawkDlg", [](QWidget& dialog) { GetDlgItem<QPushButton>(dialog, "IDCANCEL").click(); });
  // Opens the search again, this time with the cancelling handler; the device taken before must
  // still be in the edits.
  GetDlgItem<QPushButton>(*sheet, "1084").click();
  EXPECT_EQ(GetDlgItem<QLineEdit>(*sheet, "1060").text(), "10.0.0.7");
  Ok(*sheet);
  const MonitoredEntry::MFP stored = GetEntry(id_).GetProperty().GetMFP();
  // The ports and host come from the device, while true is the SSL box ticked by hand before the
  // search, stored only now with OK.
  EXPECT_EQ(stored, MonitoredEntry::MFP(u"Seventh", u"10.0.0.7", 8080, 8443, true));
}

TEST_F(EntryConfigSheetTest, EveryMnemonicReachesItsControl) {
  for (int page = 0; page < 3; ++page) {
    // A new sheet per page lets the checks run with that page in front, and the page number in the
    // message tells which one failed.
    auto sheet = Open(page);
    for (const std::string& fault : platform_testing::MnemonicFaults(*sheet)) ADD_FAILURE() << page << ": " << fault;
    for (const std::string& fault : platform_testing::CutTextFaults(*sheet)) ADD_FAILURE() << page << ": " << fault;
  }
}

}  // namespace
}  // namespace Watchpost::UI::testing
