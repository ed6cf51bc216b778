// The device selection dialog offscreen against simulated devices: the USB device of the
// simulator through Still Image, network devices through the real search agent, typed addresses
// and ports, and the automatic confirmation at start.
#include "pagemill/select_mfp_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devicesim_testing/discovered_devices.h"
#include "devicesim_testing/usb_channel.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "pagemill_testing.h"
#include "pagemill/libraries.h"
#include "pagemill/message_boxes.h"
#include "pagemill/scan_box_client.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"

namespace pagemill {
namespace {

using gui_testing::Child;

// Runs the dialog on the process-wide Libraries() and tables that it uses itself. SetUp therefore
// binds all three libraries and clears both tables, and TearDown frees the libraries in reverse
// before the simulator goes down.
class SelectMfpDlgTest : public devicesim::testing::UsbSimulatorFixture {
 protected:
  void SetUp() override {
    UsbSimulatorFixture::SetUp();
    ASSERT_EQ(Libraries().xml.Bind(), 0);
    ASSERT_EQ(Libraries().stillImage.Bind(), 0);
    ASSERT_EQ(Libraries().search.Bind(), 0);
    NetTables() = {};
    UsbTables() = {};
    findhawk_testing::SetIniValue(u"Application", u"ReceiveTimeout", "1");
  }
  void TearDown() override {
    Libraries().search.Free();
    Libraries().stillImage.Free();
    Libraries().xml.Free();
    UsbSimulatorFixture::TearDown();
  }
  // Types into the dialog's fields as a person would.
  static void Type(CSelectMfpDlg& dialog, const char* address, const QString& httpPort, const QString& searchPort) {
    // A null address unticks the box and leaves the address field alone, so the dialog works from
    // its device list. An empty string ticks the box with nothing typed, which is the case the
    // dialog refuses.
    Child<QCheckBox>(&dialog, "3101")->setChecked(address != nullptr);
    if (address != nullptr) Child<QLineEdit>(&dialog, "3001")->setText(address);
    Child<QLineEdit>(&dialog, "3002")->setText(httpPort);
    Child<QLineEdit>(&dialog, "3003")->setText(searchPort);
  }
  // Gives each row as "name | second column", where the second column is "USB" or a network
  // address.
  static QStringList Rows(CSelectMfpDlg& dialog) {
    QStringList rows;
    auto* list = Child<QTreeWidget>(&dialog, "1201");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
    return rows;
  }

  // As a member it is in place before SetUp and stays until after TearDown, so every message box
  // of a test is recorded and answered with OK instead of waiting for a person.
  pagemill_testing::BoxRecorder boxes_;
};

TEST_F(SelectMfpDlgTest, TypedAddressesAndPorts) {
  const QString http = QString::number(HttpPort());
  struct Case {
    const char* address;
    QString httpPort;
    QString searchPort;
    std::u16string refusal;  // empty: accepted
  };
  // 65536 is the first number past the 16-bit port range. The last case has a valid port on which
  // nothing is expected to listen, so it passes the checks of the fields and fails at the
  // connection.
  const Case cases[] = {
      {"127.0.0.1", http, "0", u""},  // port 0 is a port
      {"localhost", http, "61000", u""},
      {"127.0.0.1", http, "65536", u"The port number you entered is invalid."},
      {"127.0.0.1", "", "61000", u"The port number you entered is invalid."},
      {"", http, "61000", u"Please enter the  IP address or hostname."},
      {"no-such-host.invalid", http, "61000", u"Failed to get IP address."},
      {"127.0.0.1", "1", "61000", u"Unable to connect to the scanner."},
  };
  for (const Case& c : cases) {
    boxes_.shown.clear();
    // The current record is blanked for each case, so the values checked below can only come from
    // this dialog's confirmation.
    SetMfpInfo({});
    CSelectMfpDlg dialog(false, nullptr, nullptr);
    Type(dialog, c.address, c.httpPort, c.searchPort);
    EXPECT_EQ(dialog.Confirm(), c.refusal.empty()) << c.address;
    EXPECT_EQ(boxes_.Texts(),
              c.refusal.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.refusal})
        << c.address << " " << c.httpPort.toStdString() << " " << c.searchPort.toStdString();
    EXPECT_EQ(dialog.Busy(), !c.refusal.empty());
    if (!c.refusal.empty()) continue;
    const MFPInfo record = GetMfpInfo();
    EXPECT_EQ(record.ipv4Address, u"127.0.0.1");
    EXPECT_EQ(record.isSpecifiedIPAddress, 1);
    // The typed text is kept beside the resolved address: "localhost" stays as the specified
    // address while ipv4Address becomes 127.0.0.1.
    EXPECT_EQ(record.specifiedIPAddress, platform::Utf8ToWide(c.address));
    EXPECT_EQ(record.searchPortNumber, c.searchPort.toUShort());
    // An accepted confirmation has also listed the device's scan box, whose root name comes first.
    EXPECT_EQ(dialog.BoxNames().front(), u"Box");
  }
}

TEST_F(SelectMfpDlgTest, SearchListsTheUsbDeviceFirstAndTheSecondColumnDecidesTheTransport) {
  // A network device of the USB device's very name.
  const std::string usbName = platform::WideToUtf8(devicesim::testing::kUsbDeviceDescription);
  // With equal names in both rows, only the second column can tell the two devices apart.
  devicesim::testing::DiscoveredDevices devices({{usbName, "3.20", "SAME"}});
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  CSelectMfpDlg dialog(false, nullptr, nullptr);
  // The null address leaves the choice to the list, and the HTTP port typed here is the one the
  // network device is reached on.
  Type(dialog, nullptr, QString::number(devices.Sim(0).HttpPort()), QString::number(devices.SearchPort()));
  Child<QPushButton>(&dialog, "3201")->click();
  const QString name = QString::fromStdString(usbName);
  EXPECT_EQ(Rows(dialog), (QStringList{name + " | USB", name + " | " + QString::fromStdString(devices.Address(0))}));
  dialog.show();
  platform_testing::SaveScreenshot(dialog, "pagemill_select_mfp");

  auto* list = Child<QTreeWidget>(&dialog, "1201");
  list->setCurrentItem(list->topLevelItem(1));
  ASSERT_TRUE(dialog.Confirm()) << (boxes_.shown.empty() ? "" : platform::WideToUtf8(boxes_.shown[0].text));
  EXPECT_EQ(GetMfpInfo().isUSB, 0);
  EXPECT_EQ(GetMfpInfo().ipv4Address, platform::Utf8ToWide(devices.Address(0)));
  // The same dialog is confirmed a second time with the other row. The network address stored by
  // the first confirmation must be gone from the record, so ipv4Address is empty again.
  list->setCurrentItem(list->topLevelItem(0));
  ASSERT_TRUE(dialog.Confirm());
  EXPECT_EQ(GetMfpInfo().isUSB, 1);
  EXPECT_EQ(GetMfpInfo().deviceInternalName, deviceName_);
  EXPECT_EQ(GetMfpInfo().ipv4Address, u"");
  EXPECT_EQ(GetMfpInfo().machineName, platform::Utf8ToWide(usbName));
}

TEST_F(SelectMfpDlgTest, SearchRunsTwiceWhenNothingAnswers) {
  // A silent device: counts the probes it receives.
  const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x7F000009);  // 127.0.0.9
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // The socket was bound to port 0, so the system chose the port; it is read back here to be given
  // to the search.
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const WORD port = ntohs(address.sin_port);
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", "127.0.0.9");
  // Counting also drains the queue, so each call gives the probes received since the call before.
  const auto probes = [silent] {
    int count = 0;
    char datagram[2048];
    while (::recv(silent, datagram, sizeof datagram, 0) >= 0) ++count;
    return count;
  };
  std::vector<std::u16string> names, addresses;
  SearchDevices(Libraries().search, names, addresses, nullptr, port);
  // How many probes one search sends is measured rather than assumed. It must be more than 0, or
  // the comparison with twice the number would hold even if the dialog sent nothing.
  const int oneSearch = probes();
  ASSERT_GT(oneSearch, 0);

  Libraries().stillImage.Free();  // no USB rows either
  CSelectMfpDlg dialog(false, nullptr, nullptr);
  Type(dialog, nullptr, "80", QString::number(port));
  Child<QPushButton>(&dialog, "3201")->click();
  EXPECT_EQ(probes(), 2 * oneSearch);
  EXPECT_TRUE(Rows(dialog).isEmpty());
  ::close(silent);

  // Search with a port past the range searches nothing.
  Type(dialog, nullptr, "80", "65536");
  Child<QPushButton>(&dialog, "3201")->click();
  // The record was never cleared in this test, so this single text also shows that the search
  // without results put up no message box.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"The port number you entered is invalid."});
}

TEST_F(SelectMfpDlgTest, AutomaticConfirmationShowsNothingUnlessTheDeviceIsDown) {
  MFPInfo stored;
  stored.machineName = u"Office";
  stored.ipv4Address = u"127.0.0.1";
  stored.httpPortNumber = HttpPort();
  // This flag in the stored record lets the start go on without the dialog, as long as the device
  // answers.
  stored.isNotShowDlg = 1;
  SetMfpInfo(stored);
  PagemillSettings settings(platform_testing::CurrentRoot() / "Pagemill.ini");
  QWidget startup;
  startup.show();
  EXPECT_EQ(SelectDeviceAtStart(&startup, true, settings, nullptr), 1);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(startup.isVisible());
  // A confirmed device is written to the settings passed in and to the current settings as well.
  EXPECT_EQ(settings.mfpInfo.ipv4Address, u"127.0.0.1");
  EXPECT_EQ(GetSettingInfo().machineName, u"Office");

  // The device is down: the connection error, the start-up window hidden, the dialog shown.
  stored.httpPortNumber = 1;
  SetMfpInfo(stored);
  bool dialogShown = false;
  // The handler must be set before the call, which does not return while the dialog is up. Its
  // click on button 3203 ends the dialog, and the start then gives -1.
  gui_testing::OnModal("CSelectMfpDlg", [&](QWidget* dialog) {
    dialogShown = true;
    EXPECT_FALSE(startup.isVisible());
    Child<QPushButton>(dialog, "3203")->click();
  });
  EXPECT_EQ(SelectDeviceAtStart(&startup, true, settings, nullptr), -1);
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"Unable to connect to the scanner."});
}

}  // namespace
}  // namespace pagemill
