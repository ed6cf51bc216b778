// The network source's Scanner Settings dialog and the connecting loop, against the simulator's
// scan box over HTTP and the device search's stored choice; the sources' resource libraries.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devicesim_testing/sample_scan_box.h"
#include "devicesim/command_answers.h"
#include "devicesim/exchange.h"
#include "devicesim_testing/simulator_fixture.h"
#include "findhawk_testing/findhawk_testing.h"
#include "module_settings_file.h"
#include "sample_box_fixture.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/registry_key.h"
#include "platform/string_table.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "twain_datasource/box_browser.h"
#include "twain_datasource/network_settings.h"
#include "twain_datasource/scanner_settings.h"
#include "twain_datasource/source_kind.h"

namespace tavds {

// The network source's kind, needed once by the library linked into this program. The %s in the
// path is filled with the RegKey of the settings file. The box transport is not part of it here:
// the connecting tests hand NetworkBoxTransport to ConnectScanBox themselves.
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network"};

namespace {

// Registered during static initialisation, so it is in place before the first test runs;
// GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_settings = ::testing::AddGlobalTestEnvironment(
    new twain_testing::ModuleSettingsFile("[TWAIN]\nDriverName=Test Scanner\nRegKey=SettingsTest\n"));

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

// The middle part has to equal the RegKey written into the settings file above, or StoredAddress
// would look at a key that the dialog does not write.
constexpr LPCWSTR kCommonKey = u"SOFTWARE\\Tervane\\SettingsTest\\Common";

// Reads the registry value itself instead of calling GetServerAddress, which can answer from the
// device search's result and would hide that nothing was stored. A missing key or value gives an
// empty string. Each UTF-16 unit is narrowed to one char, so this suits only ASCII addresses.
std::string StoredAddress() {
  platform::RegistryKey key;
  std::u16string stored;
  if (key.Open(HKEY_CURRENT_USER, kCommonKey) == ERROR_SUCCESS) key.ReadString(u"Server Address", stored);
  return std::string(stored.begin(), stored.end());
}

// Answers the next Scanner Settings dialog: clears and types the fields given (empty: left as
// shown), then presses `button`; `shown` gets the fields as the dialog showed them.
void AnswerSettings(const QString& address, const QString& port, const char* button, std::string* shown = nullptr) {
  // The dialog runs its own event loop and holds up the caller, so the answer is queued first and
  // fires once that loop turns. Call this before the function that opens the dialog. The lambda
  // copies the strings and the pointer, so whatever `shown` points to must live until the dialog
  // closes.
  QTimer::singleShot(0, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    // A fatal assertion in here returns from the lambda only, not from the test that queued it.
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), "CScannerSettingsDlg");
    auto* addressField = dialog->findChild<QLineEdit*>("1050");
    auto* portField = dialog->findChild<QLineEdit*>("1087");
    // Taken before any typing, so it tells what the dialog had loaded and not what this answer
    // enters.
    if (shown) *shown = (addressField->text() + ":" + portField->text()).toStdString();
    if (!address.isEmpty()) {
      addressField->clear();
      QTest::keyClicks(addressField, address);
    }
    if (!port.isEmpty()) {
      portField->clear();
      QTest::keyClicks(portField, port);
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
  });
}

TEST(ScannerSettingsDialog, OkStoresTheWholeAddressAndAValidPort) {
  // 40 characters: a host name is kept whole, not cut to 31.
  const std::string longHost = "scanner-on-the-third-floor.example.local";
  AnswerSettings(QString::fromStdString(longHost), "70000", "IDOK");
  ASSERT_TRUE(AskScannerSettings(nullptr));
  EXPECT_EQ(StoredAddress(), longHost);
  // The port is above 65535, so 80 takes its place while the address typed beside it is still
  // stored.
  EXPECT_EQ(GetHttpPort(), 80u);  // 70000 is no port

  std::string shown;
  // The second dialog must start from what the first one stored, which `shown` proves. The port
  // keys arrive one by one: x and y are dropped, and 8, 0, 8 remain.
  AnswerSettings("other", "8x08y", "IDOK", &shown);
  ASSERT_TRUE(AskScannerSettings(nullptr));
  EXPECT_EQ(shown, longHost + ":80");
  EXPECT_EQ(StoredAddress(), "other");
  EXPECT_EQ(GetHttpPort(), 808u);  // letters are not taken

  // Both fields are changed before Cancel, so unchanged stored values show that typing alone
  // writes nothing.
  AnswerSettings("ignored", "1234", "IDCANCEL");
  EXPECT_FALSE(AskScannerSettings(nullptr));
  EXPECT_EQ(StoredAddress(), "other");
  EXPECT_EQ(GetHttpPort(), 808u);
}

TEST(ScannerSettingsDialog, AStoredSearchResultFillsTheFieldsAndIsKept) {
  // Nothing is in the registry yet, so the address and port can only come from this search result.
  findhawk_testing::WriteIni("[Address0]\nStatus=3\nIPv4=10.0.0.7\nHTTP=8081\nHTTPS=443\n");
  const std::unique_ptr<QWidget> dialog(CreateScannerSettingsDialog(nullptr, true));
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1050")->text(), "10.0.0.7");
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1087")->text(), "8081");
  // No button was pressed: creating the dialog is enough to copy the search's address into the
  // registry.
  EXPECT_EQ(StoredAddress(), "10.0.0.7");
  auto* search = dialog->findChild<QPushButton*>("1039");
  // A Qt child counts as visible only while its window is shown, so the dialog has to be shown
  // before the button is checked.
  dialog->show();
  EXPECT_TRUE(search->isVisible());
  platform_testing::SaveScreenshot(*dialog, "scanner_settings_dialog");
  for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(*dialog)) ADD_FAILURE() << fault;

  // Search 0 in the settings file: the address can only be typed.
  const std::unique_ptr<QWidget> typedOnly(CreateScannerSettingsDialog(nullptr, false));
  // Shown first here too; in a hidden dialog the search button would be invisible whatever the
  // flag had done, and the check below would prove nothing.
  typedOnly->show();
  search = typedOnly->findChild<QPushButton*>("1039");
  EXPECT_FALSE(search->isVisible());
  EXPECT_FALSE(search->isEnabled());
  platform_testing::SaveScreenshot(*typedOnly, "scanner_settings_without_search");
}

TEST(ResourceLibraries, HoldTheDialogTextsInTheResourcesWording) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {{20801, "TWAIN Box"},       {20803, "Information"}, {20222, "Sele&ct MFP ..."},
               {30002, "&HTTP Port No.:"}, {20504, "[0001-9999]"}, {20701, "Cancel"}};
  // Both sources' libraries have to hold the same ids with the same wording, ampersands for the
  // access keys included.
  for (const char* name : {"tavdsnwr.dll", "tavdslor.dll"}) {
    const HMODULE library = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), name);
    ASSERT_NE(library, nullptr) << name;
    for (const auto& each : cases) {
      char text[64] = {};
      // LoadStringA returns the number of characters copied and 0 for an id that is not there, so
      // a missing text is told apart from a wrong one.
      EXPECT_GT(LoadStringA(library, each.id, text, sizeof text), 0) << name << " " << each.id;
      EXPECT_STREQ(text, each.text) << name << " " << each.id;
    }
    platform::FreeLibrary(library);
  }
}

using Connecting = twain_testing::SampleBoxFixture;

TEST_F(Connecting, AsksForTheDeviceUntilTheRootLists) {
  // Nothing stored: the dialog comes first; the simulator's address typed there connects.
  BoxBrowser browser;
  int asked = 0;
  // The loop calls back each time it needs a device. The answer is queued inside the callback
  // because every question opens a dialog of its own, and the callback's result tells the loop
  // whether to try again.
  EXPECT_TRUE(ConnectScanBox(browser, NetworkBoxTransport, [&] {
    ++asked;
    AnswerSettings("127.0.0.1", QString::number(HttpPort()), "IDOK");
    return AskScannerSettings(nullptr);
  }));
  EXPECT_EQ(asked, 1);
  // The root has been listed into the browser by the time the loop returns true.
  EXPECT_EQ(browser.Folders().size(), 3u);

  // Once connected, no question; Cancel of the question ends the loop with failure.
  asked = 0;
  // The comma expression counts the call and then answers false, so an unexpected question would
  // end the loop at once instead of repeating it.
  EXPECT_TRUE(ConnectScanBox(browser, NetworkBoxTransport, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 0);
  // With no folders left the root has nothing to list, so the same browser that connected a moment
  // ago must ask again.
  Sim().GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.folders.clear(); });
  EXPECT_FALSE(ConnectScanBox(browser, NetworkBoxTransport, [&] {
    ++asked;
    AnswerSettings({}, {}, "IDCANCEL");
    return AskScannerSettings(nullptr);
  }));
  EXPECT_EQ(asked, 1);
}

// A device whose scan box refuses LIST with 601, which this source does not accept.
class RefusingDevice : public twain_testing::SampleBoxFixture {
 protected:
  // The base class sets up the sample box first, then this LIST command is added, so the device is
  // reachable and only the listing is refused.
  void Configure(devicesim::Simulator& simulator) override {
    SampleBoxFixture::Configure(simulator);
    simulator.Routes().AddCommand(
        "/ScanBox.cgi", "LIST", [](auto&, auto&, auto&) { return devicesim::XmlAnswer(devicesim::CodeResponse(601)); });
  }
};

TEST_F(RefusingDevice, AListAnswered601FailsSilentlyAndAsksForTheDevice) {
  // Address and port are stored beforehand, so the one question counted below comes from the
  // refused listing and not from a missing address.
  SetServerAddress("127.0.0.1");
  SetHttpPort(HttpPort());
  BoxBrowser browser;
  int asked = 0;
  EXPECT_FALSE(ConnectScanBox(browser, NetworkBoxTransport, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace tavds
