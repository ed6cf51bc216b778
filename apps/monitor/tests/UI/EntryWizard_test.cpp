// "Add Monitored Users Wizard" end to end: the device search finds simulated devices on
// 127.0.0.2 and 127.0.0.3, the devices answer how they name their users and with their user lists,
// and Finish adds the entry to the running core's entry manager.
#include "UI/EntryWizard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CoreDialogsFixture.h"
#include "UI/Config.h"
#include "UI/Message.h"
#include "UI/Resources.h"
#include "UI/Strings.h"
#include "UI/UserListCtrl.h"
#include "UI/Utility.h"
#include "System/ConfigSnapshot.h"
#include "devicesim/device_state.h"
#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "tavfhawk/tavfhawk.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

using EntryWizard::Wizard;

// Adds two searchable devices to the one the base fixture simulates on 127.0.0.1. The tests drive
// the wizard by page id: 107 chooses the machine, then either 108 lists its users or 109 takes a
// typed account, and 110 commits. The static helpers act on the controls of those pages and, apart
// from LoadConfig, expect a wizard that exists already.
class EntryWizardTest : public CoreDialogsFixture {
 protected:
  void SetUp() override {
    CoreDialogsFixture::SetUp();
    // Without changes this puts the default settings back, whatever an earlier test wrote to the
    // file.
    LoadConfig({});
    devices_ =
        std::make_unique<devicesim::testing::DiscoveredDevices>(std::vector<devicesim::testing::SimulatedDeviceProfile>{
            {"Sales MFP", "1.00", "SALES"}, {"Print Room", "1.00", "PRINT"}});
    // Carol has no display name, so the user list has to show her account name instead.
    devices_->Sim(0).GetDevice().Update([](devicesim::DeviceState& state) {
      state.users.push_back({"bob", "pw-bob", "Bob Baker", "staff"});
      state.users.push_back({"carol", "pw-carol", "", "staff"});
    });
    // Policy 2 makes the wizard ask for a typed account; device 0 keeps its policy and offers its
    // users as a list.
    devices_->Sim(1).GetDevice().Update(
        [](devicesim::DeviceState& state) { state.settings[std::string(devicesim::kSecurityPolicy)] = "2"; });
    // Points the search at the simulated devices' addresses and port, set before the core starts
    // and before a wizard can search.
    findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices_->AddressList());
    findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices_->SearchPort()));
    StartCore();
  }
  void TearDown() override {
    // The core stops while the devices still exist, so it does not outlive the peers it talks to.
    StopCore();
    devices_.reset();
    CoreDialogsFixture::TearDown();
  }

  // The settings file with its defaults, each "KEY = value" of `changes` put in place of its line.
  static void LoadConfig(const std::vector<std::pair<std::string, std::string>>& changes) {
    const std::filesystem::path path = platform::WideToUtf8(GetDataDir() + u"config.dat");
    // With the file gone, Load writes a fresh one; otherwise values from an earlier call would
    // remain in it.
    std::filesystem::remove(path);
    Config::Instance().Load();  // writes the defaults
    std::ifstream in(path);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
      // The pair ENTRY_DEFAULT_LOG_MAX and 40 replaces the whole line that starts with
      // "ENTRY_DEFAULT_LOG_MAX = ". Matching the " = " as well keeps a key from hitting a longer
      // key that begins the same way. A key without a line in the file changes nothing.
      for (const auto& [key, value] : changes)
        if (line.rfind(key + " = ", 0) == 0) line = key + " = " + value;
      out << line << "\n";
    }
    // The file is closed for reading before it is truncated. The temporary writer below closes at
    // the end of its statement, so Load then reads the complete text.
    in.close();
    std::ofstream(path, std::ios::trunc) << out.str();
    Config::Instance().Load();
  }

  static QWidget& Page(Wizard& wizard, int id) { return *wizard.page(id); }
  // A button counts as visible only when its window is, so the wizard must be shown before this
  // can be true.
  static bool Enabled(Wizard& wizard, QWizard::WizardButton which) {
    return wizard.button(which)->isVisible() && wizard.button(which)->isEnabled();
  }
  static void Press(Wizard& wizard, QWizard::WizardButton which) {
    QTest::mouseClick(wizard.button(which), Qt::LeftButton);
  }
  static void Type(QWidget& page, const char* name, const QString& text) {
    GetDlgItem<QLineEdit>(page, name).setText(text);
  }
  // Chooses detected device `row` on the machine page.
  static void Choose(Wizard& wizard, int row) {
    QWidget& page = Page(wizard, 107);
    // A click toggles the box, so it is clicked only when checked; unchecked, the machine comes
    // from the list and not from the typed fields.
    if (GetDlgItem<QCheckBox>(page, "1024").isChecked()) Click(page, "1024");
    auto& list = GetDlgItem<QListWidget>(page, "1023");
    // Clearing first makes choosing the row that is already current a change of selection again,
    // as when a test returns to a device after typing another host.
    list.clearSelection();
    list.setCurrentRow(row);
  }
  // Types a machine on the machine page.
  static void TypeMachine(Wizard& wizard, const QString& host, int http) {
    QWidget& page = Page(wizard, 107);
    // The opposite of Choose: the box must be checked before the host and port are typed.
    if (!GetDlgItem<QCheckBox>(page, "1024").isChecked()) Click(page, "1024");
    Type(page, "1014", host);
    Type(page, "1015", QString::number(http));
  }
  // Reads column 1 of each row, the name shown for the user, in the order of the list.
  static std::vector<QString> Users(Wizard& wizard) {
    auto& list = GetDlgItem<UserListCtrl>(Page(wizard, 108), "1022");
    std::vector<QString> users;
    for (int row = 0; row < list.model()->rowCount(); ++row)
      users.push_back(list.model()->index(row, 1).data().toString());
    return users;
  }
  static void SelectUser(Wizard& wizard, int row) {
    GetDlgItem<UserListCtrl>(Page(wizard, 108), "1022").SelectRow(row);
  }

  // The simulated device of 127.0.0.1 typed, alice with her password, on to the commit page.
  void ToCommitPageAsAlice(Wizard& wizard) {
    TypeMachine(wizard, "127.0.0.1", HttpPort());
    Press(wizard, QWizard::NextButton);
    SelectUser(wizard, 0);
    Type(Page(wizard, 108), "1026", "pw-alice");
    Press(wizard, QWizard::NextButton);
  }

  std::unique_ptr<devicesim::testing::DiscoveredDevices> devices_;
};

TEST_F(EntryWizardTest, RefreshListsTheDevicesAndThePolicyChoosesTheUserPage) {
  Wizard wizard(Entries());
  wizard.show();
  auto& list = GetDlgItem<QListWidget>(Page(wizard, 107), "1023");
  EXPECT_EQ(list.count(), 0) << "no search yet";
  EXPECT_FALSE(Enabled(wizard, QWizard::NextButton));
  EXPECT_EQ(wizard.windowTitle(), "Add Monitored Users Wizard 1/3");

  Click(Page(wizard, 107), "1041");
  // Checked straight after the click, so the search has to finish within it.
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(0)->text(), "Sales MFP");
  EXPECT_EQ(list.item(1)->text(), "Print Room");

  // A chosen device fills the fields and leaves Use SSL as it was.
  Click(Page(wizard, 107), "1046");
  // Use SSL was just switched on by the click above, so the check that follows shows that choosing
  // a device does not reset it. Next is then tested with SSL on and again with it off.
  Choose(wizard, 0);
  EXPECT_EQ(GetDlgItem<QLineEdit>(Page(wizard, 107), "1014").text(), "127.0.0.2");
  EXPECT_EQ(GetDlgItem<QLabel>(Page(wizard, 107), "1034").text(), "Sales MFP");
  EXPECT_TRUE(GetDlgItem<QCheckBox>(Page(wizard, 107), "1046").isChecked());
  EXPECT_TRUE(Enabled(wizard, QWizard::NextButton)) << "the HTTPS port is there";
  Click(Page(wizard, 107), "1046");
  EXPECT_TRUE(Enabled(wizard, QWizard::NextButton));
  platform_testing::SaveScreenshot(wizard, "entry_wizard_machine");

  // Policy 1: the device's users.
  Press(wizard, QWizard::NextButton);
  ASSERT_EQ(wizard.currentId(), 108);
  EXPECT_EQ(wizard.windowTitle(), "Add Monitored Users Wizard 2/3");
  // Bob appears by display name; carol's is empty, so her account name stands in.
  EXPECT_EQ(Users(wizard), (std::vector<QString>{"Bob Baker", "carol"}));
  platform_testing::SaveScreenshot(wizard, "entry_wizard_user_list");

  // Back, the other device (policy 2): the account page.
  Press(wizard, QWizard::BackButton);
  ASSERT_EQ(wizard.currentId(), 107);
  Choose(wizard, 1);
  Press(wizard, QWizard::NextButton);
  ASSERT_EQ(wizard.currentId(), 109);
  platform_testing::SaveScreenshot(wizard, "entry_wizard_account");

  // A device that does not answer: the account page too.
  Press(wizard, QWizard::BackButton);
  // Nothing simulated answers on port 1, so the wizard cannot learn the policy. It must go on to
  // the typed account without showing a box.
  TypeMachine(wizard, "127.0.0.1", 1);
  Press(wizard, QWizard::NextButton);
  EXPECT_EQ(wizard.currentId(), 109);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The search agent reports a communication failure: the library says so in its own box (asked
// through the same message box hook), the failure leaves the page's handler for the error box,
// and the list keeps what it showed.
TEST_F(EntryWizardTest, AFailedSearchEndsInTheErrorBoxAndKeepsTheList) {
  Wizard wizard(Entries());
  wizard.show();
  Click(Page(wizard, 107), "1041");
  auto& list = GetDlgItem<QListWidget>(Page(wizard, 107), "1023");
  ASSERT_EQ(list.count(), 2);
  // Set only after a first search has succeeded, so that there are two rows the failed one could
  // lose.
  runner_.startAnswer = FHA_ERROR_COMMUNICATION;
  Click(Page(wizard, 107), "1041");
  const std::vector<std::u16string> texts = boxes_.Texts();
  // Counts from the end, so boxes before the last two do not matter. With exactly two texts, index
  // 0 is the library's own box and index 1 the error box.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], u"An error has occurred while communicating with the machine.");
  EXPECT_EQ(boxes_.boxes[texts.size() - 2].caption, u"Device Search");
  EXPECT_EQ(texts.back(), LoadLrcString(resources::AFX_IDP_INVALID_OPERATION));
  EXPECT_EQ(list.count(), 2);
  EXPECT_TRUE(wizard.isVisible());
}

TEST_F(EntryWizardTest, TheUserListIsLoadedAgainOnlyForAnotherHost) {
  Wizard wizard(Entries());
  wizard.show();
  Click(Page(wizard, 107), "1041");
  Choose(wizard, 0);
  Press(wizard, QWizard::NextButton);
  ASSERT_EQ(Users(wizard).size(), 2u);

  // The device gains a user; the same host does not load again.
  devices_->Sim(0).GetDevice().Update([](devicesim::DeviceState& state) {
    state.users.push_back({"dave", "pw-dave", "Dave Doe", "staff"});
  });
  Press(wizard, QWizard::BackButton);
  Press(wizard, QWizard::NextButton);
  EXPECT_EQ(Users(wizard).size(), 2u);

  // Another host loads its users.
  Press(wizard, QWizard::BackButton);
  TypeMachine(wizard, "127.0.0.1", HttpPort());
  Press(wizard, QWizard::NextButton);
  ASSERT_EQ(wizard.currentId(), 108);
  EXPECT_EQ(Users(wizard), std::vector<QString>{"Alice Able"});

  // Back on the first device: loaded again, with the new user.
  Press(wizard, QWizard::BackButton);
  Choose(wizard, 0);
  Press(wizard, QWizard::NextButton);
  // Bob, carol and now dave. The list follows the host loaded last; returning to an earlier host
  // loads afresh instead of bringing back its old list.
  EXPECT_EQ(Users(wizard).size(), 3u);
}

TEST_F(EntryWizardTest, PasswordRulesOnBothUserPages) {
  Wizard wizard(Entries());
  wizard.show();
  Click(Page(wizard, 107), "1041");
  Choose(wizard, 0);
  Press(wizard, QWizard::NextButton);
  QWidget& users = Page(wizard, 108);
  auto& password = GetDlgItem<QLineEdit>(users, "1026");
  EXPECT_TRUE(password.isReadOnly()) << "no user selected";
  EXPECT_FALSE(Enabled(wizard, QWizard::NextButton));
  SelectUser(wizard, 0);
  EXPECT_FALSE(password.isReadOnly());
  EXPECT_EQ(GetDlgItem<QLabel>(users, "1031").text(), "bob");
  EXPECT_EQ(GetDlgItem<QLabel>(users, "1030").text(), "Bob Baker");

  // Shared by both user pages. 28 characters are accepted and 29 are not; the accented password
  // has only 5, so it is its non-ASCII letter that is refused. An empty password is allowed.
  const struct {
    QString password;
    bool next;
  } cases[] = {
      {QString(28, 'a'), true}, {QString(29, 'a'), false}, {QString::fromUtf8("pass\u00e9"), false}, {"", true}};
  for (const auto& c : cases) {
    password.setText(c.password);
    EXPECT_EQ(Enabled(wizard, QWizard::NextButton), c.next) << "user list: " << c.password.toStdString();
  }
  // Another user keeps the typed password.
  password.setText("typed");
  // Row 1 replaces the account label, while the password field keeps its text.
  SelectUser(wizard, 1);
  EXPECT_EQ(password.text(), "typed");
  EXPECT_EQ(GetDlgItem<QLabel>(users, "1031").text(), "carol");

  Press(wizard, QWizard::BackButton);
  // Device 1 has policy 2, which leads to the account page, where the same cases run again.
  Choose(wizard, 1);
  Press(wizard, QWizard::NextButton);
  ASSERT_EQ(wizard.currentId(), 109);
  QWidget& account = Page(wizard, 109);
  EXPECT_FALSE(Enabled(wizard, QWizard::NextButton)) << "no account ID";
  // The account ID is filled in first; without it Next stays disabled whatever the password is,
  // and the cases would prove nothing.
  Type(account, "1047", "erin");
  for (const auto& c : cases) {
    Type(account, "1048", c.password);
    EXPECT_EQ(Enabled(wizard, QWizard::NextButton), c.next) << "account: " << c.password.toStdString();
  }
}

TEST_F(EntryWizardTest, AHostAlreadyStoredIsRefused) {
  // Same host as the one typed later, with monitoring off: being stored is enough for Finish to
  // refuse it.
  MonitoredEntry::EntryProperty stored = MakeProperty(u"127.0.0.1", false, HttpPort());
  AddEntry(stored);
  Wizard wizard(Entries());
  wizard.show();
  ToCommitPageAsAlice(wizard);
  ASSERT_EQ(wizard.currentId(), 110);
  EXPECT_EQ(wizard.windowTitle(), "Add Monitored Users Wizard 3/3");
  platform_testing::SaveScreenshot(wizard, "entry_wizard_commit");

  // No returns to the commit page, and Yes further down closes the wizard. Neither adds an entry,
  // so the search at the end still finds just the stored one.
  boxes_.answer = IDNO;
  Press(wizard, QWizard::FinishButton);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], LoadLrcString(182));
  EXPECT_TRUE(wizard.isVisible()) << "No keeps the wizard";
  EXPECT_EQ(wizard.currentId(), 110);

  boxes_.answer = IDYES;
  Press(wizard, QWizard::FinishButton);
  EXPECT_FALSE(wizard.isVisible());
  const MonitoredEntry::EntryLock lock(Entries());
  EXPECT_EQ(Entries().Search().size(), 1u);
}

TEST_F(EntryWizardTest, FinishWithNotificationItemsWaitsForTheSubscriptionThenOpensTheNotificationPage) {
  // Loaded before the wizard is made, so that the new entry takes its settings from these values.
  LoadConfig({{"ENTRY_DEFAULT_LOG_MAX", "40"},
              {"ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS", "600000"},
              {"POPUP_EVENT_ERASE_INTERVAL_MS", "20000"},
              {"ENTRY_DEFAULT_ENABLE_EVENT_READ", "1"},
              {"ENTRY_DEFAULT_ENABLE_DELETE_MSG", "0"}});
  std::optional<std::int32_t> stateWhenOpened;
  // Runs at the moment the page is opened, while Finish is still at work, and notes how far the
  // subscription had come by then. The lock ends with the callback, so it does not hold up the
  // rest of Finish.
  runner_.onOpen = [&] {
    const MonitoredEntry::EntryLock lock(Entries());
    stateWhenOpened = Entries().Search().front()->GetProperty().GetSubscribeState();
  };
  Wizard wizard(Entries());
  wizard.show();
  ToCommitPageAsAlice(wizard);
  Press(wizard, QWizard::FinishButton);
  EXPECT_FALSE(wizard.isVisible());

  // The optional tells two failures apart: it stays empty if no page was opened, and holds another
  // number if the page opened before the subscription was done.
  ASSERT_EQ(stateWhenOpened, std::optional<std::int32_t>(1)) << "opened after the subscription";
  ASSERT_EQ(OpenedUrls().size(), 1u);
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "IFM"), "4");
  EXPECT_EQ(QueryValue(OpenedUrls()[0], "UN"), "alice");

  // Held to the end of the test, because `added` refers into the manager's entry.
  const MonitoredEntry::EntryLock lock(Entries());
  const MonitoredEntry::SearchResult entries = Entries().Search();
  ASSERT_EQ(entries.size(), 1u);
  const MonitoredEntry::EntryProperty& added = entries[0]->GetProperty();
  EXPECT_TRUE(added.GetMonitoring());
  // 40, 600000 and 20000 come from the changed lines, as do the last two flags, read from 1 and 0.
  // The third value, true, belongs to no changed line and comes from the defaults.
  EXPECT_EQ(added.GetConfig(), (MonitoredEntry::Config{40, 600000, true, 20000, true, false}));
  EXPECT_EQ(added.GetMFP().GetHost(), u"127.0.0.1");
  EXPECT_EQ(added.GetUser().GetName(), std::optional<std::u16string>(u"Alice Able"));
  EXPECT_EQ(added.GetUser().GetID(), u"alice");
  EXPECT_EQ(added.GetUser().GetPassword().ToString(), u"pw-alice");
}

TEST_F(EntryWizardTest, WithoutNotificationItemsFinishClosesRightAfterTheAppend) {
  Wizard wizard(Entries());
  wizard.show();
  Click(Page(wizard, 107), "1041");
  Choose(wizard, 1);
  Press(wizard, QWizard::NextButton);
  Type(Page(wizard, 109), "1047", "erin");
  Type(Page(wizard, 109), "1048", "pw-erin");
  Press(wizard, QWizard::NextButton);
  // The box is on when the page opens, as the previous test gets its notification page without
  // touching it, so one click switches it off.
  Click(Page(wizard, 110), "1039");
  Press(wizard, QWizard::FinishButton);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_TRUE(OpenedUrls().empty());
  const MonitoredEntry::EntryLock lock(Entries());
  ASSERT_EQ(Entries().Search().size(), 1u);
  EXPECT_EQ(Entries().Search()[0]->GetProperty().GetUser().GetID(), u"erin");
  // The name was not typed anywhere; it came from the search result chosen in row 1.
  EXPECT_EQ(Entries().Search()[0]->GetProperty().GetMFP().GetName(), std::optional<std::u16string>(u"Print Room"));
}

// The limit reached while the wizard was open: the failure goes to the error box, the wizard stays
// and the program goes on.
TEST_F(EntryWizardTest, TheLimitReachedMeanwhileEndsInTheErrorBox) {
  ConfigSnapshot::ENTRY_MAX = 1;
  Wizard wizard(Entries());
  wizard.show();
  ToCommitPageAsAlice(wizard);
  // Added after the wizard has reached its last page, so the limit of 1 is first met when Finish
  // appends. The host differs from the typed one, which keeps the refusal of a stored host out of
  // this test.
  AddEntry(MakeProperty(u"10.0.0.2", false));
  Press(wizard, QWizard::FinishButton);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{LoadLrcString(resources::AFX_IDP_INVALID_OPERATION)});
  EXPECT_TRUE(wizard.isVisible());
  const MonitoredEntry::EntryLock lock(Entries());
  // The one entry is the one added meanwhile; the wizard's own was not stored.
  EXPECT_EQ(Entries().Search().size(), 1u);
}

TEST_F(EntryWizardTest, EveryMnemonicReachesItsControl) {
  Wizard wizard(Entries());
  // Each fault is reported without ending the test, so a single run names them all.
  for (const std::string& fault : platform_testing::MnemonicFaults(wizard)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(wizard)) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace Watchpost::UI::testing
