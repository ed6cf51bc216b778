/*
 * Drives the upload address dialog through its widgets, found by object name: 1046 is the address
 * box, 1064 the port box and 1047 the search button. The dialog fills its boxes from the "Server"
 * section of the profile when it is made, and OK writes them to both UploadServer() and the
 * profile. The search test first runs a search against a simulated device, because the dialog's
 * own search lists the results of an earlier one.
 */
#include "leafwright/ip_address_dlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "leafwright/app_profile.h"
#include "leafwright/upload_settings.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "tavfhawk/tavfhawk.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

// Both the object name and the widget type must match, or findChild gives null and the failure
// names the child.
template <class Widget>
Widget* Child(QWidget& dialog, const char* name) {
  Widget* widget = dialog.findChild<Widget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

std::u16string ProfileValue(const char16_t* key) { return ProfileString(u"Server", key, u""); }

class AddressDialogTest : public ::testing::Test {
 protected:
  // UploadServer() is shared by every dialog in the process, so an address accepted in one test
  // would otherwise still be there in the next.
  void SetUp() override { UploadServer() = UploadServerState{}; }
};

TEST_F(AddressDialogTest, PortMustBeAWholeNumberFromOneTo65535) {
  CIpAddressDlg dialog;
  // A valid address is set first, so that the port alone decides whether OK is enabled. "080"
  // shows that a leading zero is accepted.
  Child<QLineEdit>(dialog, "1046")->setText("10.0.0.7");
  const struct {
    const char* port;
    bool valid;
  } cases[] = {{"0", false}, {"65536", false}, {"12a", false}, {"", false},
               {"1", true},  {"65535", true},  {"080", true}};
  for (const auto& c : cases) {
    Child<QLineEdit>(dialog, "1064")->setText(c.port);
    EXPECT_EQ(Child<QPushButton>(dialog, "IDOK")->isEnabled(), c.valid) << c.port;
  }
  // Any address text is taken, but not an empty one.
  Child<QLineEdit>(dialog, "1046")->setText("");
  EXPECT_FALSE(Child<QPushButton>(dialog, "IDOK")->isEnabled());
}

TEST_F(AddressDialogTest, OkStoresIntoTheViewAndTheProfileCancelLeavesBoth) {
  WriteProfileString(u"Server", u"IP Address", u"10.1.1.1");
  WriteProfileInt(u"Server", u"HTTP Port", 8080);
  {
    CIpAddressDlg dialog;
    // The dialog reloads the profile when it opens.
    EXPECT_EQ(Child<QLineEdit>(dialog, "1046")->text(), "10.1.1.1");
    EXPECT_EQ(Child<QLineEdit>(dialog, "1064")->text(), "8080");
    Child<QLineEdit>(dialog, "1046")->setText("printer.example");
    Child<QLineEdit>(dialog, "1064")->setText("81");
    QTest::mouseClick(Child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // SetUp cleared this state, so the values come from the profile read on opening, and the typed
  // "81" was dropped.
  EXPECT_EQ(UploadServer().address, u"10.1.1.1");
  EXPECT_EQ(UploadServer().port, 8080);
  EXPECT_EQ(ProfileValue(u"IP Address"), u"10.1.1.1");

  CIpAddressDlg dialog;
  // The box takes 16 characters and no more.
  Child<QLineEdit>(dialog, "1046")->clear();
  // Nineteen characters are typed and the first 16 stay, which cuts the last three digits. What
  // remains is no valid IP address, yet OK stores it as it stands.
  QTest::keyClicks(Child<QLineEdit>(dialog, "1046"), "192.168.100.1234567");
  EXPECT_EQ(Child<QLineEdit>(dialog, "1046")->text(), "192.168.100.1234");
  Child<QLineEdit>(dialog, "1064")->setText("65535");
  QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(UploadServer().address, u"192.168.100.1234");
  EXPECT_EQ(UploadServer().port, 65535);
  EXPECT_EQ(ProfileValue(u"IP Address"), u"192.168.100.1234");
  EXPECT_EQ(ProfileInt(u"Server", u"HTTP Port", 0), 65535u);
}

TEST_F(AddressDialogTest, SearchShownOnlyWithTheSearchLibrary) {
  CIpAddressDlg withLibrary;
  // The dialog is never shown, so isVisible would be false for every child; isVisibleTo tells
  // whether the button would appear with it.
  EXPECT_TRUE(Child<QPushButton>(withLibrary, "1047")->isVisibleTo(&withLibrary));
  CIpAddressDlg without(nullptr, "tavfhawk-missing.dll");
  EXPECT_FALSE(Child<QPushButton>(without, "1047")->isVisibleTo(&without));
  // The rest works without it.
  Child<QLineEdit>(without, "1046")->setText("10.0.0.9");
  EXPECT_TRUE(Child<QPushButton>(without, "IDOK")->isEnabled());
}

TEST_F(AddressDialogTest, SearchFillsTheBoxesWithTheChosenDevice) {
  devicesim::testing::DiscoveredDevices devices({{"Accounting", "5.01", "ACCT"}});
  // The search settings must point at the simulated device before the library searches, so that
  // nothing else on the network is asked.
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  {
    // A search first, whose results the device search dialog lists.
    const platform::Library library = platform::Library::Load("tavfhawk.dll");
    const auto detect = library.Bind<PFN_FHAGetDetectedMFPAddrA>("FHAGetDetectedMFPAddrA");
    const auto release = library.Bind<PFN_FHAFreeMFPAddrA>("FHAFreeMFPAddrA");
    ASSERT_TRUE(detect && release);
    UINT count = 0;
    // Only the count is of interest, so the returned list goes straight back to the library that
    // allocated it.
    release(detect(nullptr, 0, &count, nullptr));
    ASSERT_EQ(count, 1u);
  }
  CIpAddressDlg dialog;
  dialog.show();
  Child<QLineEdit>(dialog, "1046")->setText("10.9.9.9");
  QString initial;
  // Arranged before the click, because the device is chosen while the click is still being
  // handled. `initial` then receives the address the search dialog started with.
  gui_testing::ChooseSearchedDevice(0, &initial);
  QTest::mouseClick(Child<QPushButton>(dialog, "1047"), Qt::LeftButton);
  EXPECT_EQ(initial, "10.9.9.9");
  EXPECT_EQ(Child<QLineEdit>(dialog, "1046")->text(), "127.0.0.2");
  EXPECT_EQ(Child<QLineEdit>(dialog, "1064")->text(), QString::number(devices.Sim(0).HttpPort()));
  EXPECT_EQ(dialog.focusWidget(), Child<QPushButton>(dialog, "IDOK"));
}

TEST_F(AddressDialogTest, TextsWholeAndMnemonicsReachTheirBoxes) {
  CIpAddressDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Upload Settings");
  // The two labels are those of the address and port boxes; an empty fault list means that each
  // mnemonic and text passed.
  EXPECT_EQ(platform_testing::LabelsWithMnemonics(dialog), 2);
  EXPECT_EQ(platform_testing::MnemonicFaults(dialog), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(dialog), std::vector<std::string>{});
  EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "leafwright_address_dialog"));
}

}  // namespace
}  // namespace leafwright
