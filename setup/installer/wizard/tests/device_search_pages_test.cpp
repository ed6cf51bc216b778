// The device search of the address and machine settings pages against simulated devices on
// loopback. The search library keeps the first root's settings file for the whole process, so
// each test here runs in a process of its own (as ctest runs them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "install_media.h"
#include "rollout_ui/device_address_fields.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

std::u16string Medium(int searchTiming) {
  return u"[Language]\nENG=1033\n[Device]\nA=SA\n[SA]\nModules=M\nFunctions=F\n[M]\n1=p.msi\n[F]\nSSL=0\n"
         u"[OS]\nWin7=Win7\n[Feature]\nSearchTiming=" +
         std::u16string(1, u'0' + searchTiming) + u"\n";
}

class DeviceSearchPagesTest : public ::testing::TestWithParam<int> {
 protected:
  void Start(int searchTiming) {
    rollout_ui_testing::PutSuiteLibraries();
    rollout_ui_testing::WriteSettingIni(Medium(searchTiming));
    ASSERT_TRUE(app_.InitInstance(maker_));
    app_.GetMainFrame()->show();
    app_.GetDocument()->Choices().connection = 1;
  }

  rollout_ui_testing::InstallDocumentMaker maker_;
  CRolloutApp app_;
};

// The device chosen in the dialog is shown on the page and reaches the document only on Next
// (page 4) or "< Back" (page 14).
TEST_P(DeviceSearchPagesTest, TheChosenDeviceFillsTheFields) {
  devicesim::testing::DiscoveredDevices devices({{"Accounting", "5.01", "ACCT"}, {"Warehouse", "5.02", "WH"}});
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  Start(1);
  const int index = GetParam();
  app_.GoToPage(index);
  CFormInstallerBase* page = app_.Page(index);
  QString shownAddress;
  gui_testing::ChooseSearchedDevice(1, &shownAddress);
  QTest::mouseClick(page->findChild<QAbstractButton*>("5016"), Qt::LeftButton);
  EXPECT_EQ(shownAddress, "192.168.1.10");
  DWORD address = 0;
  page->findChild<CIPAddressCtrl*>("5064")->GetAddress(address);
  EXPECT_EQ(address, 0x7F000003u);
  const QString port = QString::number(devices.Sim(1).HttpPort());
  EXPECT_EQ(page->findChild<QLineEdit*>("5103")->text(), port);
  const InstallChoices& choices = app_.GetDocument()->Choices();
  EXPECT_EQ(choices.deviceAddress.Format(), u"192.168.1.10");
  EXPECT_EQ(choices.httpPort, 80);

  QTest::mouseClick(page->findChild<QAbstractButton*>(index == kPageNetworkInputIP ? "5021" : "5022"), Qt::LeftButton);
  EXPECT_EQ(choices.deviceAddress.Format(), u"127.0.0.3");
  EXPECT_EQ(QString::number(choices.httpPort), port);
}

INSTANTIATE_TEST_SUITE_P(Pages, DeviceSearchPagesTest, ::testing::Values(kPageNetworkInputIP, kPageSetting));

// With SearchTiming 1 and no device on the network three unattended searches run before the
// dialog opens; with another value the dialog opens at once.
TEST(DeviceSearchTimingTest, SearchesBeforeTheDialog) {
  const fs::path calls = platform_testing::CurrentRoot() / "searches.txt";
  // The search library beside an agent that records its runs and finds nothing.
  const fs::path library = findhawk_testing::LibraryWithScriptAgent("echo run >> '" + calls.string() + "'");
  for (const char* name : {"tavfhawk.so", "platform.so", "platform_gui.so"})
    fs::copy_file(platform_testing::BinaryFolder() / name, library.parent_path() / name);
  for (const int timing : {1, 0}) {
    rollout_ui_testing::InstallDocumentMaker maker;
    rollout_ui_testing::WriteSettingIni(Medium(timing));
    CRolloutApp app;
    ASSERT_TRUE(app.InitInstance(maker));
    app.GetMainFrame()->show();
    app.GetDocument()->Choices().connection = 1;
    fs::remove(calls);
    ASSERT_EQ(app.GetDocument()->DeviceSearch().Load(platform::Utf8ToWide(library.string()).c_str()), S_OK);
    app.GoToPage(kPageNetworkInputIP);
    CFormInstallerBase* page = app.Page(kPageNetworkInputIP);
    int runsBeforeDialog = -1;
    gui_testing::OnModal("CFindhawkDlg", [&](QWidget* dialog) {
      std::ifstream in(calls);
      runsBeforeDialog = 0;
      for (std::string line; std::getline(in, line);) ++runsBeforeDialog;
      dialog->close();
    });
    QTest::mouseClick(page->findChild<QAbstractButton*>("5016"), Qt::LeftButton);
    EXPECT_EQ(runsBeforeDialog, timing == 1 ? 3 : 0) << timing;
    DWORD address = 0;
    page->findChild<CIPAddressCtrl*>("5064")->GetAddress(address);
    EXPECT_EQ(address, 0xC0A8010Au) << "a cancelled search changes nothing";
  }
}

}  // namespace
}  // namespace rollout
