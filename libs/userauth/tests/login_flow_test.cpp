// The login flow end to end: the dialogs offscreen, the simulator and the stored user.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/error.h"
#include "platform/message_box.h"
#include "ugate_testing/ugate_testing.h"

using namespace ugate_testing;

namespace {

// Begins with the prefix that ModalScript puts before a message box's text, so it can be compared
// with an entry of Seen() as it stands.
const QString kAuthFailed =
    "QMessageBox:Authentication failed.\nPlease confirm the user name and password, and then enter the password "
    "again.\nThe password is case-sensitive.";

class LoginFlowTest : public UgateFixture {
 protected:
  // Opens the dialog through the exported table and blocks until the flow ends, so the ModalScript
  // has to be in place first. The argument after the port is fixed at 0, and user may be null when
  // a test does not need the record.
  BOOL Login(WORD port, BOOL retry, BOOL save, AuthenticationUserInfoW* user, const std::u16string& queue = kQueue) {
    return ugate_->W().OpenAuthenticationDialog(queue.c_str(), nullptr, port, 0, retry, save, user);
  }
};

TEST_F(LoginFlowTest, UserModeRefusesAWrongPasswordThenStoresTheRightOne) {
  AddSimulatorQueue();
  std::vector<QString> listed;
  // The first step looks at the list and then runs a UserMode step on the same widget, all within
  // one turn of the script. Row 1 is bob, first with a wrong password and, after the warning, with
  // the right one.
  ModalScript script({[&](QWidget* w) {
                        auto* list = w->findChild<QListWidget*>("2103");
                        for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text());
                        EXPECT_EQ(list->currentRow(), 0);
                        UserMode(1, "wrong")(w);
                      },
                      PressOk(), UserMode(1, "hunter22")});
  AuthenticationUserInfoW user{};
  ASSERT_TRUE(Login(HttpPort(), 0, 1, &user)) << std::hex << GetLastError();
  EXPECT_EQ(GetLastError(), 0u);
  // The list shows display names, but bob has none, so the user name stands in its place.
  EXPECT_EQ(listed, (std::vector<QString>{"Alice Archer", "bob", "Carol Chen"}));
  // The list dialog appears again after the refusal, so one failed try gives three windows.
  EXPECT_EQ(script.Seen(), (std::vector<QString>{"CUserAuthenUserModeDlg", kAuthFailed, "CUserAuthenUserModeDlg"}));
  EXPECT_EQ(std::u16string(user.UserName), u"bob");
  EXPECT_EQ(std::u16string(user.UserGroup), u"Support");

  // What was stored reads back through the exports and the table.
  AuthenticationUserInfoW stored{};
  ASSERT_TRUE(ugate_->W().GetAuthenticationUserInfo(kQueue, &stored));
  EXPECT_EQ(std::u16string(stored.UserName), u"bob");
  WCHAR password[32] = {};
  DWORD needed = 0;
  // The buffer size is given in bytes: 32 characters are 64.
  ASSERT_TRUE(
      ugate_->Get<decltype(GetUserPasswordW)>("GetUserPasswordW")(kQueue, u"bob", password, sizeof password, &needed));
  EXPECT_EQ(std::u16string(password), u"hunter22");
  // The port sits in the upper 16 bits and the lower half is 0: port 8080 would be stored as 8080
  // * 65536 = 529530880. Widening to DWORD first keeps the shift unsigned for ports from 32768 up.
  EXPECT_EQ(DwordValue(u"Recent Transfer"), DWORD{HttpPort()} << 16);
  EXPECT_EQ(DwordValue(u"OptionFlags"), 0u);
}

TEST_F(LoginFlowTest, EditModeTakesTheNamesFromTheListOrTheDevice) {
  AddSimulatorQueue();
  // With this setting the device leads to the dialog with a typed user name instead of the user
  // list.
  SetSetting("securitypolicy", "2");
  {
    // Each script lives in its own block, so its timer has stopped before the next one starts; two
    // live scripts would both answer the same dialog.
    ModalScript script({EditMode("carol", "pw3")});
    AuthenticationUserInfoW user{};
    ASSERT_TRUE(Login(HttpPort(), 0, 1, &user));
    EXPECT_EQ(std::u16string(user.DisplayName), u"Carol Chen");
    EXPECT_EQ(TextValue(u"DisplayName"), u"Carol Chen");
  }
  // A device in network mode lists nobody; the display name is asked for and network mode noted.
  SetSetting("networkmode", "1");
  {
    ModalScript script({EditMode("alice", "bad"), PressOk(), EditMode("alice", "secret1")});
    AuthenticationUserInfoW user{};
    ASSERT_TRUE(Login(HttpPort(), 0, 1, &user));
    EXPECT_EQ(script.Seen().size(), 3u);
    // The login succeeds without a list, but there is no display name to fill in, so the field
    // stays empty.
    EXPECT_EQ(std::u16string(user.DisplayName), u"");
    DWORD flags = 0;
    ASSERT_TRUE(ugate_->W().GetAuthenticationUserOptionFlags(kQueue, &flags));
    EXPECT_EQ(flags, AUTHOPTION_NETWORK_MODE);
  }
  {
    ModalScript script({Cancel()});
    // The null record is accepted here; the cancel is reported through the return value and the
    // last error.
    EXPECT_FALSE(Login(HttpPort(), 0, 1, nullptr));
    EXPECT_EQ(GetLastError(), AUTHERR_CANCELLED);
  }
}

TEST_F(LoginFlowTest, DeviceWithoutUsersInUserModeHasNobodyToLogIn) {
  AddSimulatorQueue();
  // Removes the users that Configure set. The flow then ends with one message, and no login dialog
  // is opened.
  GetDevice().Update([](devicesim::DeviceState& state) { state.users.clear(); });
  ModalScript script({PressOk()});
  EXPECT_FALSE(Login(HttpPort(), 0, 1, nullptr));
  ASSERT_EQ(script.Seen().size(), 1u);
  EXPECT_TRUE(script.Seen()[0].startsWith("QMessageBox:There is no user registered into the machine."));
}

TEST_F(LoginFlowTest, SilentDeviceIsRetriedOnOtherSettingsOrGivenUp) {
  AddSimulatorQueue();
  const WORD dead = DeadPort();
  {
    // With retry 0 the failure is only reported, in a box with OK. With retry 1 the next block
    // gets a question instead, and answering No ends the login with the communication error.
    ModalScript script({PressOk()});
    EXPECT_FALSE(Login(dead, 0, 1, nullptr));
    EXPECT_EQ(script.Seen(),
              (std::vector<QString>{"QMessageBox:An error has occurred while communicating with the printer."}));
  }
  {
    ModalScript script({Answer(false)});
    EXPECT_FALSE(Login(dead, 1, 1, nullptr));
    EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
    EXPECT_EQ(script.Seen().size(), 1u);
  }
  // Yes, then the settings: port 0 disables OK, 70000 too; the simulator's port is taken.
  bool okForZero = true, okForHuge = true;
  const QString port = QString::number(HttpPort());
  ModalScript script({Answer(true),
                      [&](QWidget* w) {
                        auto* edit = w->findChild<QLineEdit*>("2100");
                        auto* ok = w->findChild<QPushButton*>("IDOK");
                        // The settings dialog opens with the port that failed, and with the secure
                        // box unchecked.
                        EXPECT_EQ(edit->text(), QString::number(dead));
                        EXPECT_FALSE(w->findChild<QCheckBox*>("2102")->isChecked());
                        // setText signals the change at once, so the state of OK can be read on
                        // the next line. 0 and 70000 lie on either side of the valid range 1 to
                        // 65535.
                        edit->setText("0");
                        okForZero = ok->isEnabled();
                        edit->setText("70000");
                        okForHuge = ok->isEnabled();
                        edit->setText(port);
                        ok->click();
                      },
                      UserMode(0, "secret1")});
  AuthenticationUserInfoW user{};
  ASSERT_TRUE(Login(dead, 1, 1, &user));
  // Both flags started as true, so a settings step that never ran would fail here.
  EXPECT_FALSE(okForZero);
  EXPECT_FALSE(okForHuge);
  EXPECT_EQ(std::u16string(user.UserName), u"alice");
  // The port typed in the settings is the one stored, not the dead one passed to Login.
  EXPECT_EQ(DwordValue(u"Recent Transfer"), DWORD{HttpPort()} << 16);
}

// The warning and the reconnect question go through the platform's message box hook: a host
// without widgets (or a test) answers them, and no Qt box is shown.
TEST_F(LoginFlowTest, TheHookAnswersTheWarningAndTheReconnectQuestion) {
  AddSimulatorQueue();
  std::vector<platform::MessageBoxRequest> asked;
  // The hook holds a reference to `asked`, so it must be replaced before this test returns. The
  // answer IDNO declines the reconnect, which ends the login after one question.
  const platform::MessageBoxHook previous = platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
    asked.push_back(r);
    return IDNO;
  });
  // An empty script still records and rejects any Qt dialog, so an empty Seen() shows that none
  // came up, and a stray one cannot hang the test.
  ModalScript script({});
  EXPECT_FALSE(Login(DeadPort(), 1, 1, nullptr));
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  platform::SetMessageBoxHook(previous);
  EXPECT_TRUE(script.Seen().empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(asked[0].text, u"Could not connect to printer.\nChange settings and re-connect?");
  // Without a retry the communication warning is asked instead.
  asked.clear();
  // `previous` still holds the hook from before the test, so it is put back a second time below.
  platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
    asked.push_back(r);
    return IDOK;
  });
  EXPECT_FALSE(Login(DeadPort(), 0, 1, nullptr));
  platform::SetMessageBoxHook(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].type, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(asked[0].text, u"An error has occurred while communicating with the printer.");
}

TEST_F(LoginFlowTest, SecureOffKeepsTheSecureBoxUncheckedAndDisabled) {
  AddSimulatorQueue();
  bool checked = true, enabled = true;
  QString httpsPort;
  // Answers Yes to reach the settings, notes the state of the secure box, and runs the Cancel step
  // on the same widget. Both notes start as true, so a step that never ran fails the checks at the
  // end.
  ModalScript script({Answer(true), [&](QWidget* w) {
                        auto* secure = w->findChild<QCheckBox*>("2102");
                        checked = secure->isChecked();
                        enabled = secure->isEnabled();
                        httpsPort = w->findChild<QLineEdit*>("2108")->text();
                        Cancel()(w);
                      }});
  // The call passes 1 after the port, where Login passes 0, and still the box has to come up
  // unchecked and disabled.
  const AuthenticationPrinterExW ex{7, kQueue, 7, 1};
  EXPECT_FALSE(ugate_->Get<decltype(OpenAuthenticationDialogExW)>("OpenAuthenticationDialogExW")(
      &ex, nullptr, DeadPort(), 1, 1, 1, nullptr));
  // Cancelling the settings reports the communication failure that led there, not
  // AUTHERR_CANCELLED.
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
}

TEST_F(LoginFlowTest, QueueWithoutNetworkAddressIsRefusedBeforeAnyDialog) {
  AddQueue(u"local", u"FILE:");
  ModalScript script({PressOk()});
  EXPECT_FALSE(Login(HttpPort(), 0, 1, nullptr, u"local"));
  // Compares the whole record of windows, so a login dialog before or after the message would fail
  // the test.
  EXPECT_EQ(script.Seen(), (std::vector<QString>{"QMessageBox:Available only for network connection."}));
}

TEST_F(LoginFlowTest, AcceptedLoginThatCannotBeStoredSaysSo) {
  // A PrinterGUID too long to name a registry key: the device accepts, the store fails.
  AddTcpPort(u"IP_127.0.0.1", u"127.0.0.1");
  // With its braces the GUID has 302 characters, while a registry key name may have at most 255.
  AddQueue(u"long", u"IP_127.0.0.1", u"{" + std::u16string(300, u'A') + u"}");
  ModalScript script({UserMode(0, "secret1")});
  AuthenticationUserInfoA user{};
  // The call returns true because the device accepted the user, and the last error alone tells
  // that storing failed. A caller has to look at both. The record is filled in all the same.
  ASSERT_TRUE(ugate_->A().OpenAuthenticationDialog("long", nullptr, HttpPort(), 0, 0, 1, &user));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  EXPECT_STREQ(user.UserName, "alice");
  EXPECT_STREQ(user.DisplayName, "Alice Archer");
}

TEST_F(LoginFlowTest, WithoutSavingOnlyThePortIsKept) {
  AddSimulatorQueue();
  // Row 2 is carol, whose login is accepted. As save is 0, neither her name nor her password may
  // appear under the key, though the port does.
  ModalScript script({UserMode(2, "pw3")});
  ASSERT_TRUE(Login(HttpPort(), 0, 0, nullptr));
  EXPECT_TRUE(HasValue(u"Recent Transfer"));
  EXPECT_FALSE(HasValue(u"UserName"));
  EXPECT_FALSE(HasValue(u"Password"));
}

}  // namespace
