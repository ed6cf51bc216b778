// The whole road offscreen: the library loaded by name starts the real agent, which finds two
// simulated devices; the progress dialog runs while it searches, and "Device Search" lists the
// devices and returns the one the user picks.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "loaded_library.h"
#include "lrc_testing/lrc_writer.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using namespace findhawk_testing;
using gui_testing::Child;

namespace {

// Searches with a window as owner, picks the second device in the dialog, and then reads the
// stored choice through the A form. The address list and the port go into the settings first, so
// that the agent probes the simulated devices.
TEST(EndToEnd, SearchListAndChooseASimulatedDevice) {
  devicesim::testing::DiscoveredDevices devices({{"Accounting", "5.01", "ACCT"}, {"Warehouse", "5.02", "WH"}});
  SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  LoadedFindhawk library(platform_testing::BinaryFolder());
  QWidget owner;
  owner.show();

  bool progressShown = false;
  // DetectedW blocks until the dialog closes, so the watcher is set up first. The dialog closes on
  // a 200 ms timer tick at the earliest, which leaves the 10 ms watcher time to see it.
  gui_testing::OnModal("CSearchDlg", [&](QWidget*) { progressShown = true; });
  UINT count = 0;
  // Starts at a value that is no success code, so FHA_ERROR_NONE below proves that the call wrote
  // it.
  int error = -1;
  tagFHAMFPADDRW* found = library.DetectedW()(&owner, 0, &count, &error);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  EXPECT_TRUE(progressShown);
  library.FreeW()(found);

  QStringList listed;
  gui_testing::OnModal("CFindhawkDlg", [&](QWidget* dialog) {
    auto* list = Child<QTreeWidget>(dialog, "6014");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      listed << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    // Closing the dialog lets SelectedW return, so a short list fails the expectations below
    // instead of hanging the test.
    if (list->topLevelItemCount() < 2) {
      dialog->close();
      return;
    }
    list->topLevelItem(1)->setSelected(true);
    // Selecting a row has to put its address into the edit box before OK is pressed.
    EXPECT_EQ(Child<QLineEdit>(dialog, "6012")->text(), "127.0.0.3");
    QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
  });
  tagFHAMFPADDRW chosen{};
  EXPECT_TRUE(library.SelectedW()(&owner, &chosen, 0, nullptr, &error));
  EXPECT_EQ(error, FHA_ERROR_NONE);
  EXPECT_EQ(listed, QStringList({"127.0.0.2 Accounting", "127.0.0.3 Warehouse"}));
  EXPECT_EQ(std::u16string(chosen.IPv4), u"127.0.0.3");
  EXPECT_EQ(std::u16string(chosen.MachineName), u"Warehouse");
  EXPECT_EQ(std::u16string(chosen.NetBIOSName), u"WH");
  EXPECT_EQ(std::u16string(chosen.RomVersion), u"5.02");
  EXPECT_EQ(chosen.HTTP, devices.Sim(1).HttpPort());
  EXPECT_EQ(chosen.HTTPS, devices.Sim(1).HttpsPort());

  // A new search keeps the choice, which later calls get without the dialog.
  library.FreeW()(library.DetectedW()(nullptr, 0, &count, &error));
  tagFHAMFPADDRA stored{};
  // The choice was made through the W form; the A form finds the same record, without an owner or
  // a dialog.
  EXPECT_TRUE(library.SelectedA()(nullptr, &stored, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_STREQ(stored.MachineName, "Warehouse");
}

// The copied library has no agent beside it, so the search fails and has a message to show. The
// string file supplies both of its texts: 6000 turns up as the caption and 6051 as the body.
TEST(EndToEnd, MessagesComeFromTheLocalizedStringFile) {
  const fs::path folder = platform_testing::CurrentRoot() / "localized";
  CopyFindhawkInto(folder);
  lrc_testing::WriteBytes(
      folder / "tavfhawk.lrc",
      lrc_testing::SimpleFile({{.id = 6000, .text = u"Geräte"}, {.id = 6051, .text = u"Kein Suchprogramm."}}));
  LoadedFindhawk library(folder);
  // Has to exist before the call, which would otherwise wait for someone to close the box.
  gui_testing::MessageRecorder messages;
  UINT count = 0;
  int error = -1;
  EXPECT_EQ(library.DetectedW()(nullptr, 0, &count, &error), nullptr);
  EXPECT_EQ(error, FHA_ERROR_PROCESS);
  // Stops the test here when no box came, as the lines below index the first message.
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].caption, QString::fromUtf8("Geräte"));
  EXPECT_EQ(messages.Messages()[0].text, "Kein Suchprogramm.");
  EXPECT_EQ(messages.Messages()[0].icon, QMessageBox::Warning);
}

}  // namespace
