// The pages that choose the device user, in the document sheets of both builds, against the
// authentication library and the simulated device: Extended Functions (printer) and Fax Settings
// (fax). The library's login dialog is driven offscreen by its controls' names; the page's own
// question is answered through the platform's message box hook.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "devicesim/device_state.h"
#include "devicesim/protocols.h"
#include "devicesim/simulator.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"
#include "platform_testing/spooler_ports.h"
#include "queue_data.h"
#include "tavugate/tavugate.h"
#include "ui_queue.h"

using namespace ui_testing;
using gui_testing::Child;

namespace {

constexpr const char16_t* kPort = u"IP_127.0.0.1";
const QString kNoUser = "No user selected.";

// "RegistUserInfo" as its layout gives it: a 16-byte header ("QJXW", 16, total size, count), then
// 988-byte entries (size, port name of 260 characters, password of 64, user record of 336).
constexpr std::size_t kHeaderBytes = 16, kEntryBytes = 988, kKeyAt = 4, kPasswordAt = 524, kUserAt = 652;

struct RegistEntry {
  std::u16string port, password, userName;
};

std::vector<BYTE> RegistValue(const std::vector<RegistEntry>& entries) {
  std::vector<BYTE> bytes(kHeaderBytes + entries.size() * kEntryBytes);
  const INT header[] = {16, static_cast<INT>(bytes.size()), static_cast<INT>(entries.size())};
  std::memcpy(bytes.data(), "QJXW", 4);
  std::memcpy(bytes.data() + 4, header, sizeof header);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    BYTE* entry = bytes.data() + kHeaderBytes + i * kEntryBytes;
    const INT size = kEntryBytes;
    std::memcpy(entry, &size, 4);
    std::memcpy(entry + kKeyAt, entries[i].port.data(), entries[i].port.size() * 2);
    std::memcpy(entry + kPasswordAt, entries[i].password.data(), entries[i].password.size() * 2);
    std::memcpy(entry + kUserAt + offsetof(AuthenticationUserInfoW, UserName), entries[i].userName.data(),
                entries[i].userName.size() * 2);
  }
  return bytes;
}

std::u16string TextAt(const std::vector<BYTE>& bytes, std::size_t at) {
  std::u16string text;
  for (std::size_t i = at; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

bool AllZero(const BYTE* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](BYTE b) { return b == 0; });
}

// The queue's default DEVMODE as the spooler keeps it.
std::vector<BYTE> DefaultDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (devmode == nullptr) return {};
  const auto* begin = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(begin, begin + devmode->dmSize + devmode->dmDriverExtra);
}

// The default DEVMODE's user block: its user name and whether its password field is empty.
template <class Devmode>
std::pair<std::u16string, bool> DefaultDevmodeUser(HANDLE printer) {
  const std::vector<BYTE> bytes = DefaultDevmode(printer);
  if (bytes.size() != sizeof(Devmode)) return {u"(no driver DEVMODE)", false};
  Devmode devmode{};
  std::memcpy(&devmode, bytes.data(), sizeof devmode);
  const auto& info = devmode.Private.AuthUserInfo;
  return {info.User.UserName, AllZero(reinterpret_cast<const BYTE*>(info.Password), sizeof info.Password)};
}

// The page `name` of the sheet, made current.
QWidget* OpenPage(QWidget* sheet, const char* name) {
  auto* tabs = Child<QTabWidget>(sheet, "Tabs");
  QWidget* page = tabs->findChild<QWidget*>(name);
  if (page == nullptr) throw std::runtime_error(std::string("no page ") + name);
  tabs->setCurrentWidget(page);
  return page;
}

bool Enabled(QWidget* page, const char* id) { return Child<QWidget>(page, id)->isEnabled(); }
bool Checked(QWidget* page, const char* id) { return Child<QRadioButton>(page, id)->isChecked(); }
QString Label(QWidget* page) { return Child<QLabel>(page, "1653")->text(); }
// Logs in as the first user of the library's user list (alice) with `password`.
void LogIn(QWidget* dialog, const char* password) {
  Child<QListWidget>(dialog, "2103")->setCurrentRow(0);
  Child<QLineEdit>(dialog, "2112")->setText(password);
  Child<QPushButton>(dialog, "IDOK")->click();
}
void Click(QWidget* page, const char* id) { QTest::mouseClick(Child<QAbstractButton>(page, id), Qt::LeftButton); }

// Answers the page's questions in turn (Yes or No) and keeps what was asked.
class Answers {
 public:
  explicit Answers(std::vector<int> answers) : answers_(std::move(answers)) {
    previous_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request);
      return next_ < answers_.size() ? answers_[next_++] : platform::UnseenAnswer(request.type);
    });
  }
  ~Answers() { platform::SetMessageBoxHook(previous_); }
  const std::vector<platform::MessageBoxRequest>& Asked() const { return asked_; }

 private:
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::vector<platform::MessageBoxRequest> asked_;
  platform::MessageBoxHook previous_;
};

// A queue of either build on a Standard TCP/IP port to the simulated device, whose users are
// alice ("Alice Archer"), bob (no display name) and carol.
class DeviceUserPagesTest : public UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    simulator_ = std::make_unique<devicesim::Simulator>();
    simulator_->GetDevice().Update([](devicesim::DeviceState& state) {
      state.users = {{"alice", "secret1", "Alice Archer", "Sales"},
                     {"bob", "hunter22", "", "Support"},
                     {"carol", "pw3", "Carol Chen", "Sales"}};
    });
    simulator_->Start();
    ASSERT_EQ(platform_testing::AddStandardTcpPort(kPort, u"127.0.0.1"), 0u);
  }
  void TearDown() override {
    simulator_->Stop();
    UiQueueTest::TearDown();
  }

  // The queue with bob logged in through the library (which keeps the device's port for it).
  HANDLE QueueWithBob(const std::u16string& name, bool fax) {
    HANDLE printer = AddQueue(name, fax, kPort);
    EXPECT_NE(printer, nullptr);
    AuthenticationUserInfoW bob{};
    std::memcpy(bob.UserName, u"bob", 6);
    EXPECT_TRUE(Ugate().Bind<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(
        name.c_str(), simulator_->HttpPort(), 0, &bob, u"hunter22"))
        << std::hex << GetLastError();
    return printer;
  }
  void SetDeviceSetting(const std::string& name, const std::string& value) {
    simulator_->GetDevice().Update([&](devicesim::DeviceState& state) { state.settings[name] = value; });
  }
  static platform::Library Ugate() {
    return platform::Library::LoadFrom(platform_testing::BinaryFolder(), "tavugate.dll");
  }
  static std::u16string LibraryUser(const std::u16string& queue) {
    AuthenticationUserInfoW user{};
    if (!Ugate().Bind<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(queue.c_str(), &user)) return u"";
    return user.UserName;
  }
  static void WriteRegist(HANDLE printer, const std::vector<RegistEntry>& entries) {
    std::vector<BYTE> bytes = RegistValue(entries);
    ASSERT_EQ(SetPrinterDataW(printer, u"RegistUserInfo", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              0u);
  }
  // Runs `action` on page `name` of the document sheet and confirms the sheet; the output DEVMODE.
  template <class Devmode>
  Devmode OnDocumentPage(HANDLE printer, const char* name, const std::function<void(QWidget*)>& action) {
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      action(OpenPage(sheet, name));
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    Devmode out{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    return out;
  }

  std::unique_ptr<devicesim::Simulator> simulator_;
};

TEST_F(DeviceUserPagesTest, SelectUserActsAtOnceAndNoCopyKeepsThePassword) {
  HANDLE printer = QueueWithBob(u"Q", false);
  // An earlier registration of this port with its password in clear, and one of another port.
  WriteRegist(printer, {{kPort, u"hunter22", u"bob"}, {u"LPT9:", u"", u"carol"}});
  QString before, after;
  Answers answers({IDOK});
  const auto out = OnDocumentPage<driverrecord::DriverDevmode>(printer, "ExtendedFunctionsPage", [&](QWidget* page) {
    before = Label(page);  // bob has no display name
    EXPECT_TRUE(Enabled(page, "1655"));
    EXPECT_TRUE(Enabled(page, "1658"));
    // A wrong password first: the library's notice goes to the hook and its dialog comes again.
    gui_testing::OnModal("CUserAuthenUserModeDlg", [](QWidget* dialog) {
      LogIn(dialog, "wrong");
      gui_testing::OnModal("CUserAuthenUserModeDlg", [](QWidget* again) { LogIn(again, "secret1"); });
    });
    Click(page, "1654");
    after = Label(page);
    Click(page, "1658");
    EXPECT_TRUE(Checked(page, "1658"));
    platform_testing::SaveScreenshot(*page, "extended_functions_page_user");
  });
  EXPECT_EQ(before, "bob");
  EXPECT_EQ(after, "Alice Archer");
  ASSERT_EQ(answers.Asked().size(), 1u);
  EXPECT_TRUE(answers.Asked()[0].text.starts_with(u"Authentication failed."))
      << platform::WideToUtf8(answers.Asked()[0].text);
  EXPECT_EQ(std::u16string(out.Private.AuthUserInfo.User.UserName), u"alice");
  EXPECT_EQ(out.Private.AuthUserInfo.SecurePrint, 1);
  EXPECT_TRUE(AllZero(reinterpret_cast<const BYTE*>(out.Private.AuthUserInfo.Password),
                      sizeof out.Private.AuthUserInfo.Password));
  EXPECT_EQ(LibraryUser(u"Q"), u"alice");

  const auto [devmodeUser, noPassword] = DefaultDevmodeUser<driverrecord::DriverDevmode>(printer);
  EXPECT_EQ(devmodeUser, u"alice");
  EXPECT_TRUE(noPassword);

  // Only the new user is registered, for the queue's port, without its password.
  const auto regist = ReadValue(printer, u"RegistUserInfo");
  ASSERT_TRUE(regist.has_value());
  const std::vector<BYTE>& bytes = regist->bytes;
  ASSERT_EQ(bytes.size(), kHeaderBytes + kEntryBytes);
  INT header[3] = {};
  std::memcpy(header, bytes.data() + 4, sizeof header);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QJXW");
  EXPECT_EQ(header[0], 16);
  EXPECT_EQ(header[1], static_cast<INT>(kHeaderBytes + kEntryBytes));
  EXPECT_EQ(header[2], 1);
  EXPECT_EQ(TextAt(bytes, kHeaderBytes + kKeyAt), kPort);
  EXPECT_TRUE(AllZero(bytes.data() + kHeaderBytes + kPasswordAt, kUserAt - kPasswordAt));
  EXPECT_EQ(TextAt(bytes, kHeaderBytes + kUserAt + offsetof(AuthenticationUserInfoW, UserName)), u"alice");
}

// Restore Defaults keeps the user; Cancel Selection asks, and on Yes the user is gone from the
// library, the sheet, the queue's default DEVMODE and "RegistUserInfo", with secure printing.
TEST_F(DeviceUserPagesTest, CancelSelectionAsksAndTakesTheUserAndSecurePrintingEverywhere) {
  HANDLE printer = QueueWithBob(u"Q", false);
  driverrecord::PrinterData record{};
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
  record.AuthUserInfo.SecurePrint = 1;
  ASSERT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
  WriteRegist(printer, {{kPort, u"", u"bob"}});
  // A sheet applied earlier left bob in the default DEVMODE.
  {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(devmode, nullptr);
    std::memcpy(reinterpret_cast<driverrecord::DriverDevmode*>(devmode)->Private.AuthUserInfo.User.UserName, u"bob", 6);
    ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
    ASSERT_EQ(DefaultDevmodeUser<driverrecord::DriverDevmode>(printer).first, u"bob");
  }

  Answers answers({IDNO, IDYES});
  const auto out = OnDocumentPage<driverrecord::DriverDevmode>(printer, "ExtendedFunctionsPage", [&](QWidget* page) {
    EXPECT_TRUE(Checked(page, "1658"));
    Click(page, "1003");
    EXPECT_TRUE(Checked(page, "1659")) << "Restore Defaults turns secure printing off";
    EXPECT_EQ(Label(page), "bob") << "and keeps the user";
    EXPECT_EQ(page->focusWidget(), Child<QPushButton>(page, "1654"));
    Click(page, "1658");

    Click(page, "1655");  // No
    EXPECT_EQ(Label(page), "bob");
    EXPECT_TRUE(Checked(page, "1658"));

    Click(page, "1655");  // Yes
    EXPECT_EQ(Label(page), kNoUser);
    EXPECT_FALSE(Enabled(page, "1655"));
    EXPECT_TRUE(Enabled(page, "1654"));
    EXPECT_TRUE(Checked(page, "1659"));
    EXPECT_FALSE(Enabled(page, "1658"));
    EXPECT_FALSE(Enabled(page, "1659"));
    platform_testing::SaveScreenshot(*page, "extended_functions_page_no_user");
  });
  ASSERT_EQ(answers.Asked().size(), 2u);
  for (const platform::MessageBoxRequest& asked : answers.Asked()) {
    EXPECT_EQ(asked.text, u"Is it OK to execute processing?");
    EXPECT_EQ(asked.caption, u"Cancel Selection");
    EXPECT_EQ(asked.type, MB_YESNO | MB_ICONQUESTION);
  }
  EXPECT_EQ(out.Private.AuthUserInfo.User.UserName[0], 0);
  EXPECT_EQ(out.Private.AuthUserInfo.SecurePrint, 0);
  EXPECT_EQ(LibraryUser(u"Q"), u"");
  EXPECT_EQ(DefaultDevmodeUser<driverrecord::DriverDevmode>(printer).first, u"");
  const auto regist = ReadValue(printer, u"RegistUserInfo");
  ASSERT_TRUE(regist.has_value());
  EXPECT_EQ(regist->bytes, std::vector<BYTE>({'Q', 'J', 'X', 'W', 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A user the device keeps out of the user box (option flag bit 0, a device in network mode)
// turns "Save in user box" back to Send and disables it and the sent list; Simple Mode falls
// with the user.
TEST_F(DeviceUserPagesTest, FaxSettingsFollowTheUsersOptionFlags) {
  HANDLE printer = QueueWithBob(u"Fax", true);
  bool sentListWithUserBox = true;
  QString chosen, afterDefaults;
  std::pair<std::u16string, bool> devmodeUser;
  Answers answers({IDYES});
  const auto out = OnDocumentPage<driverrecord::fax::DriverDevmode>(printer, "FaxSettingsPage", [&](QWidget* page) {
    EXPECT_EQ(Label(page), "bob");
    EXPECT_TRUE(Enabled(page, "1602"));
    EXPECT_TRUE(Checked(page, "1603"));
    Click(page, "1606");
    EXPECT_TRUE(Checked(page, "1606"));
    sentListWithUserBox = Enabled(page, "1609");

    SetDeviceSetting("securitypolicy", "2");
    SetDeviceSetting(std::string(devicesim::kNetworkMode), "1");
    gui_testing::OnModal("CUserAuthenEditModeDlg", [](QWidget* dialog) {
      Child<QLineEdit>(dialog, "2104")->setText("alice");
      Child<QLineEdit>(dialog, "2112")->setText("secret1");
      Child<QPushButton>(dialog, "IDOK")->click();
    });
    Click(page, "1654");
    chosen = Label(page);  // the device gives no display name in network mode
    devmodeUser = DefaultDevmodeUser<driverrecord::fax::DriverDevmode>(printer);
    EXPECT_TRUE(Checked(page, "1605"));
    EXPECT_FALSE(Enabled(page, "1606"));
    for (const char* id : {"1608", "1609", "1610"}) EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, "1607"));
    platform_testing::SaveScreenshot(*page, "fax_settings_page_user");

    Click(page, "1607");
    Click(page, "1003");
    afterDefaults = Label(page);
    EXPECT_TRUE(Checked(page, "1605"));
    EXPECT_TRUE(Checked(page, "1610"));

    Click(page, "1602");
    EXPECT_TRUE(Checked(page, "1602"));
    for (const char* id : {"1604", "1605", "1607"}) EXPECT_FALSE(Enabled(page, id)) << id;
    Click(page, "1655");
    EXPECT_EQ(Label(page), kNoUser);
    EXPECT_TRUE(Checked(page, "1603"));
    EXPECT_FALSE(Enabled(page, "1602"));
    EXPECT_TRUE(Enabled(page, "1606")) << "without a user the user box is not limited";
    platform_testing::SaveScreenshot(*page, "fax_settings_page_no_user");
  });
  EXPECT_FALSE(sentListWithUserBox);
  EXPECT_EQ(chosen, "alice");
  EXPECT_EQ(afterDefaults, "alice") << "Restore Defaults keeps the user";
  EXPECT_EQ(devmodeUser, (std::pair<std::u16string, bool>{u"alice", true}));
  EXPECT_EQ(answers.Asked().size(), 1u);
  EXPECT_EQ(out.Private.ExtendedSettings.FaxBrowser, 0);
  EXPECT_EQ(out.Private.ExtendedSettings.FaxItem, 0);
  EXPECT_EQ(out.Private.AuthUserInfo.SecurePrint, 0);
  EXPECT_EQ(out.Private.AuthUserInfo.User.UserName[0], 0);
  EXPECT_EQ(DefaultDevmodeUser<driverrecord::fax::DriverDevmode>(printer).first, u"");
  EXPECT_EQ(LibraryUser(u"Fax"), u"");
}

}  // namespace
