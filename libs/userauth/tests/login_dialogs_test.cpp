// The login dialogs as a person sees them, offscreen: their size from the templates, the user
// list, and the labels' mnemonics.
#include "login_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_units.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "ugate_testing/ugate_testing.h"

namespace {

// Users named `names`, each as its display name.
std::vector<AuthenticationUserInfoW> Users(const std::vector<std::u16string>& names) {
  std::vector<AuthenticationUserInfoW> users(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i].copy(users[i].DisplayName, std::min(names[i].size(), kDisplayNameChars - 1));
  return users;
}

class LoginDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { ugate_testing::EnsureApplication(); }
};

TEST_F(LoginDialogsTest, EachDialogIsAtLeastItsTemplatesSize) {
  const std::vector<AuthenticationUserInfoW> users = Users({u"Alice", u"Bob"});
  const struct {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    int width, height;  // dialog units
  } cases[] = {
      {"communication", [] { return std::make_unique<CUserAuthenCommDlg>(nullptr, nullptr); }, 178, 111},
      {"typed_id", [] { return std::make_unique<CUserAuthenEditModeDlg>(nullptr); }, 178, 100},
      {"user_list", [&] { return std::make_unique<CUserAuthenUserModeDlg>(nullptr, users.data(), 2); }, 178, 142},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    const QSize templateSize = platform::gui::DialogUnitRect(*dialog, 0, 0, c.width, c.height).size();
    EXPECT_GE(dialog->width(), templateSize.width()) << c.name;
    EXPECT_GE(dialog->height(), templateSize.height()) << c.name;
    EXPECT_TRUE(platform_testing::SaveScreenshot(*dialog, QString("login_") + c.name)) << c.name;
  }
}

// The port of the protocol not chosen is greyed, in both states of the check box.
TEST_F(LoginDialogsTest, CommunicationSettingsGreyTheOtherProtocolsPort) {
  CUserAuthenCommDlg dialog(nullptr, nullptr);
  QTimer::singleShot(0, &dialog, [&] {
    auto* http = dialog.findChild<QLineEdit*>("2100");
    auto* https = dialog.findChild<QLineEdit*>("2108");
    auto* secure = dialog.findChild<QCheckBox*>("2102");
    ASSERT_TRUE(http && https && secure);
    EXPECT_TRUE(http->isEnabled());
    EXPECT_FALSE(https->isEnabled());
    EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "login_communication_http"));
    secure->click();
    EXPECT_FALSE(http->isEnabled());
    EXPECT_TRUE(https->isEnabled());
    EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "login_communication_https"));
    dialog.reject();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

// A name longer than the list is wide scrolls the list sideways; the dialog keeps its width.
TEST_F(LoginDialogsTest, ALongUserNameScrollsTheListInsteadOfWideningTheDialog) {
  const std::vector<AuthenticationUserInfoW> shortUsers = Users({u"Alice", u"Bob"});
  CUserAuthenUserModeDlg narrow(nullptr, shortUsers.data(), 2);
  narrow.show();

  const std::u16string longName(60, u'W');
  const std::vector<AuthenticationUserInfoW> users = Users({u"Alice", longName + u"1", longName + u"2"});
  CUserAuthenUserModeDlg dialog(nullptr, users.data(), 3);
  dialog.show();
  QCoreApplication::processEvents();
  auto* list = dialog.findChild<QListWidget*>("2103");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dialog.width(), narrow.width());
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  // The whole name can be scrolled into view beside the vertical scroll bar.
  const int nameWidth = list->visualItemRect(list->item(1)).width();
  EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), nameWidth);
  EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "login_user_list_long_name"));
}

// Every login dialog: no label shows its `&`, and each mnemonic reaches its control.
TEST_F(LoginDialogsTest, EveryLabelsMnemonicReachesItsControl) {
  const std::vector<AuthenticationUserInfoW> users = Users({u"Alice", u"Bob"});
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    int mnemonics;  // labels with one, so that a dialog that lost its labels is seen
  } cases[] = {
      {"CUserAuthenCommDlg", [] { return std::make_unique<CUserAuthenCommDlg>(nullptr, nullptr); }, 2},
      {"CUserAuthenEditModeDlg", [] { return std::make_unique<CUserAuthenEditModeDlg>(nullptr); }, 2},
      {"CUserAuthenUserModeDlg", [&] { return std::make_unique<CUserAuthenUserModeDlg>(nullptr, users.data(), 2); }, 2},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<QWidget> dialog = c.make();
    EXPECT_EQ(platform_testing::LabelsWithMnemonics(*dialog), c.mnemonics) << c.name;
    for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << c.name << ": " << fault;
    for (const std::string& fault : platform_testing::CutTextFaults(*dialog)) ADD_FAILURE() << c.name << ": " << fault;
    dialog->hide();
  }
}

}  // namespace
