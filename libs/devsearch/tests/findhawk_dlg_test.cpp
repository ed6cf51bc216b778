// "Device Search" and the search progress dialog, offscreen, over the real settings file.
#include "findhawk_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "findhawk_app.h"
#include "findhawk_calls.h"
#include "findhawk_error.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "platform/message_box.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "search_dlg.h"

using namespace findhawk_testing;
using gui_testing::Child;

namespace {

constexpr char kTwoDevices[] =
    "[Application]\nSendPort=61000\nReceivePort=61000\nSendTimeout=4\nReceiveTimeout=4\n"
    "[Address0]\nStatus=1\nIPv4=10.0.0.1\nMachineName=First\n"
    "[Address1]\nStatus=1\nIPv4=10.0.0.2\nMachineName=Second\n";

class FindhawkDlgTest : public ::testing::Test {
 protected:
  void Open(const std::string& ini, const std::u16string& initial = u"", DWORD flags = 0,
            const std::string& agent = "exit 0") {
    WriteIni(ini);
    app_ = std::make_unique<CFindhawkDLLApp>(LibraryWithScriptAgent(agent));
    app_->Initialize();
    dialog_ = std::make_unique<CFindhawkDlg>(*app_, nullptr);
    dialog_->SetAddress(initial);
    dialog_->SetFlags(flags);
  }
  // Shows the dialog and runs `act` on it while it is open.
  void Run(const std::function<void()>& act) {
    gui_testing::OnModal("CFindhawkDlg", [this, act](QWidget*) {
      act();
      // A dialog the test left open fails the test instead of holding it.
      QTimer::singleShot(5000, dialog_.get(), [this] {
        if (dialog_->isVisible()) {
          ADD_FAILURE() << "the dialog stayed open";
          dialog_->reject();
        }
      });
    });
    dialog_->exec();
  }
  QLineEdit* Address() { return Child<QLineEdit>(dialog_.get(), "6012"); }
  QLineEdit* Port() { return Child<QLineEdit>(dialog_.get(), "6017"); }
  QCheckBox* ChangePort() { return Child<QCheckBox>(dialog_.get(), "6016"); }
  QTreeWidget* List() { return Child<QTreeWidget>(dialog_.get(), "6014"); }
  QPushButton* Button(const char* name) { return Child<QPushButton>(dialog_.get(), name); }
  // Greyed as Windows shows a read-only edit: the window's colour behind the text.
  static bool LooksReadOnly(QLineEdit* edit) {
    return edit->palette().color(QPalette::Base) == edit->palette().color(QPalette::Window);
  }

  std::unique_ptr<CFindhawkDLLApp> app_;
  std::unique_ptr<CFindhawkDlg> dialog_;
};

TEST_F(FindhawkDlgTest, OpensWithItsTextsAndTheLastResults) {
  Open(kTwoDevices, u"10.0.0.2");
  Run([&] {
    EXPECT_EQ(dialog_->windowTitle(), "Device Search");
    EXPECT_EQ(Button("IDOK")->text(), "OK");
    EXPECT_EQ(Button("6010")->text(), "&Refresh");
    EXPECT_EQ(Child<QLabel>(dialog_.get(), "6011")->text(), "IP &Address or Host Name");
    EXPECT_EQ(ChangePort()->text(), "&Change default communication port");
    EXPECT_EQ(List()->headerItem()->text(0), "IP Address");
    EXPECT_EQ(List()->headerItem()->text(1), "Device Name");
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_EQ(List()->topLevelItem(1)->text(0), "10.0.0.2");
    EXPECT_EQ(List()->topLevelItem(1)->text(1), "Second");
    // The matching device gets the mark and the focus; nothing is selected.
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(1));
    EXPECT_TRUE(List()->selectedItems().isEmpty());
    EXPECT_EQ(Address()->text(), "10.0.0.2");
    EXPECT_TRUE(Button("IDOK")->isEnabled());
    EXPECT_FALSE(Address()->isReadOnly());
    EXPECT_FALSE(LooksReadOnly(Address()));
    EXPECT_TRUE(platform_testing::SaveScreenshot(*dialog_, "device_search"));
    dialog_->reject();
  });
  EXPECT_TRUE(dialog_->Cancelled());
}

TEST_F(FindhawkDlgTest, AnInitialAddressTooLongIsDroppedAndTheReadOnlyFlagHolds) {
  Open(kTwoDevices, u"1234567890123456", FHA_SELECT_ADDRESS_READONLY);
  Run([&] {
    EXPECT_EQ(Address()->text(), "");
    EXPECT_FALSE(Button("IDOK")->isEnabled());
    EXPECT_TRUE(Address()->isReadOnly());
    EXPECT_TRUE(LooksReadOnly(Address()));
    EXPECT_EQ(Address()->maxLength(), 15);
    dialog_->reject();
  });
}

TEST_F(FindhawkDlgTest, ThePortCheckBoxFollowsTheDefaultPort) {
  Open(kTwoDevices);
  Run([&] {
    EXPECT_EQ(Port()->text(), "61000");
    EXPECT_FALSE(ChangePort()->isChecked());
    EXPECT_TRUE(Port()->isReadOnly());
    EXPECT_TRUE(LooksReadOnly(Port()));
    QTest::mouseClick(ChangePort(), Qt::LeftButton);
    EXPECT_FALSE(Port()->isReadOnly());
    EXPECT_FALSE(LooksReadOnly(Port()));
    EXPECT_TRUE(platform_testing::SaveScreenshot(*dialog_, "device_search_port_open"));
    Port()->setText("5000");
    QTest::mouseClick(ChangePort(), Qt::LeftButton);
    EXPECT_EQ(Port()->text(), "61000");
    EXPECT_TRUE(Port()->isReadOnly());
    EXPECT_TRUE(LooksReadOnly(Port()));
    dialog_->reject();
  });
  EXPECT_EQ(app_->Settings().SendPort, 61000);
  EXPECT_EQ(IniValue(u"Application", u"SendPort"), "61000");

  Open(std::string(kTwoDevices).replace(std::string(kTwoDevices).find("SendPort=61000"), 14, "SendPort=5000"));
  Run([&] {
    EXPECT_EQ(Port()->text(), "5000");
    EXPECT_TRUE(ChangePort()->isChecked());
    EXPECT_FALSE(Port()->isReadOnly());
    dialog_->reject();
  });
}

// The longest address shows whole, and names that differ only at their end can be told apart.
TEST_F(FindhawkDlgTest, TheAddressColumnHoldsAnyAddressAndCutNamesShowWholeAsTooltips) {
  // 40 characters, the most a name holds.
  const std::string longName = "Reception floor three east wing number ";
  Open("[Application]\nSendPort=61000\n[Address0]\nStatus=1\nIPv4=192.168.100.200\nMachineName=" + longName +
       "1\n[Address1]\nStatus=1\nIPv4=192.168.100.201\nMachineName=" + longName + "2\n");
  Run([&] {
    QTreeWidget* list = List();
    const QFontMetrics metrics(list->font());
    EXPECT_GT(list->columnWidth(0), metrics.horizontalAdvance("192.168.100.200"));
    EXPECT_GE(list->columnWidth(0), list->viewport()->width() * 30 / 100);
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      EXPECT_EQ(item->toolTip(1), QString::fromStdString(longName + std::to_string(i + 1)));
      EXPECT_EQ(item->toolTip(0), item->text(0));
    }
    EXPECT_TRUE(platform_testing::SaveScreenshot(*dialog_, "device_search_long_names"));
    dialog_->reject();
  });
}

TEST_F(FindhawkDlgTest, RefreshIsEnabledOnlyForAValidPort) {
  Open(kTwoDevices);
  Run([&] {
    const struct {
      const char* text;
      bool valid;
    } cases[] = {{"0", false}, {"65536", false}, {"12a", false}, {"", false},     {"-5", false},
                 {"+", false}, {"+80", true},    {"1", true},    {"65535", true}, {"0005000", true}};
    for (const auto& c : cases) {
      Port()->setText(c.text);
      EXPECT_EQ(Button("6010")->isEnabled(), c.valid) << c.text;
    }
    dialog_->reject();
  });
}

TEST_F(FindhawkDlgTest, PickingADeviceFillsTheAddressAndDoubleClickChoosesIt) {
  Open(kTwoDevices);
  Run([&] {
    List()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(Address()->text(), "10.0.0.2");
    List()->itemDoubleClicked(List()->topLevelItem(1), 0);
  });
  EXPECT_FALSE(dialog_->Cancelled());
  EXPECT_EQ(dialog_->Address(), u"10.0.0.2");
  EXPECT_EQ(IniValue(u"Address1", u"Status"), "3");
}

TEST_F(FindhawkDlgTest, OkStoresATypedAddressAndCancelStoresNothing) {
  Open(kTwoDevices);
  Run([&] {
    Address()->setText("printer7");
    QTest::mouseClick(Button("IDOK"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog_->Cancelled());
  EXPECT_EQ(IniValue(u"Application", u"InputAddress"), "printer7");

  Open(kTwoDevices);
  Run([&] {
    Address()->setText("other");
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  });
  EXPECT_TRUE(dialog_->Cancelled());
  EXPECT_EQ(IniValue(u"Application", u"InputAddress"), "");
}

// A search agent that finds one device, 10.0.0.9 "New", and writes it in place of the results;
// `before` runs on the new file just before it replaces the old one.
std::string OneDeviceAgent(const std::string& before = "") {
  return "f=\"${1#/F}\"\nprintf '[Address0]\\nStatus=1\\nIPv4=10.0.0.9\\nMachineName=New\\n' > \"$f.new\"\n"
         "grep -v -e '^\\[Address' -e '^Status' -e '^IPv4' -e '^MachineName' \"$f\" >> \"$f.new\"\n" +
         before + "mv \"$f.new\" \"$f\"";
}

TEST_F(FindhawkDlgTest, ASuccessfulRefreshRefillsTheListAndKeepsThePort) {
  Open(kTwoDevices, u"", 0, OneDeviceAgent());
  Run([&] {
    QTest::mouseClick(ChangePort(), Qt::LeftButton);
    Port()->setText("+5000");
    QTest::mouseClick(Button("6010"), Qt::LeftButton);
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), "New");
    dialog_->reject();
  });
  EXPECT_EQ(app_->Settings().SendPort, 5000);
  EXPECT_EQ(IniValue(u"Application", u"SendPort"), "5000");
  EXPECT_EQ(IniValue(u"Application", u"ReceiveTimeout"), "4");
}

// A Refresh fails when the search fails, and also when the search succeeds but the settings
// cannot be stored: either way its message shows and the list and the port stay as they were.
TEST_F(FindhawkDlgTest, AFailedRefreshShowsItsMessageAndKeepsListAndPort) {
  const struct {
    const char* what;
    std::string agent;
    const char* text;
    QMessageBox::Icon icon;
  } cases[] = {
      {"search failed", "exit 2", "An error has occurred while communicating with the machine.", QMessageBox::Warning},
      // The results still read from a file that ends in a NUL byte, but such a file is not written.
      {"settings not stored", OneDeviceAgent("printf '\\000' >> \"$f.new\"\n"),
       "Insufficient memory, or file access failure.", QMessageBox::Critical},
  };
  for (const auto& c : cases) {
    Open(kTwoDevices, u"", 0, c.agent);
    gui_testing::MessageRecorder messages;
    Run([&] {
      QTest::mouseClick(ChangePort(), Qt::LeftButton);
      Port()->setText("5000");
      QTest::mouseClick(Button("6010"), Qt::LeftButton);
      EXPECT_EQ(List()->topLevelItemCount(), 2) << c.what;
      EXPECT_EQ(List()->topLevelItem(1)->text(1), "Second") << c.what;
      dialog_->reject();
    });
    ASSERT_EQ(messages.Messages().size(), 1u) << c.what;
    EXPECT_EQ(messages.Messages()[0].text, c.text) << c.what;
    EXPECT_EQ(messages.Messages()[0].caption, "Device Search") << c.what;
    EXPECT_EQ(messages.Messages()[0].icon, c.icon) << c.what;
    EXPECT_EQ(app_->Settings().SendPort, 61000) << c.what;
    EXPECT_EQ(IniValue(u"Application", u"SendPort"), "61000") << c.what;
  }
}

TEST(SearchDlg, TheBarStaysFullWhileALateAgentRunsAndTheDialogClosesByItself) {
  WriteIni("[Application]\nReceiveTimeout=2\n");
  // The agent runs until the test releases it (a minute at most), so that it is late on the
  // dialog's clock alone.
  const std::filesystem::path release = platform_testing::CurrentRoot() / "release-agent";
  CFindhawkDLLApp app(LibraryWithScriptAgent("i=0\nwhile [ ! -e '" + release.string() +
                                             "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\nexit 0"));
  app.Initialize();
  platform::ManualClock ticks;
  CSearchDlg dialog(app, nullptr, &ticks);
  bool checked = false;
  // The bar moves on the dialog's timer: wait for the tick that shows `value`.
  const auto barShows = [&](int value) {
    return QTest::qWaitFor([&] { return dialog.ProgressBar()->value() == value; });
  };
  gui_testing::OnModal("CSearchDlg", [&](QWidget*) {
    EXPECT_EQ(Child<QLabel>(&dialog, "6019")->text(), "Searching for devices ...");
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 20);
    ticks.Advance(std::chrono::milliseconds(700));
    EXPECT_TRUE(barShows(7));
    EXPECT_EQ(dialog.ProgressBar()->value(), 7);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "search_progress"));
    ticks.Advance(std::chrono::seconds(10));
    EXPECT_TRUE(barShows(20));
    EXPECT_TRUE(dialog.Searching());
    EXPECT_EQ(dialog.ProgressBar()->value(), 20);
    // The user cannot end it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    checked = true;
    std::ofstream(release).put('\n');
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(dialog.Searching());
  EXPECT_EQ(dialog.Result(), 0);
}

// Both dialogs: no label shows its `&`, and each mnemonic reaches its control.
TEST(FindhawkDialogs, EveryLabelsMnemonicReachesItsControl) {
  WriteIni("[Application]\nSendPort=61000\n");
  CFindhawkDLLApp findhawk(LibraryWithScriptAgent("exit 0"));
  findhawk.Initialize();
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    int mnemonics;  // labels with one, so that a dialog that lost its labels is seen
  } cases[] = {
      {"CFindhawkDlg", [&] { return std::make_unique<CFindhawkDlg>(findhawk, nullptr); }, 2},
      {"CSearchDlg", [&] { return std::make_unique<CSearchDlg>(findhawk, nullptr); }, 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<QWidget> dialog = c.make();
    EXPECT_EQ(platform_testing::LabelsWithMnemonics(*dialog), c.mnemonics) << c.name;
    for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << c.name << ": " << fault;
    dialog->hide();
  }
}

TEST(FindhawkMessages, EachErrorShowsItsTextAndIcon) {
  const struct {
    const char* agent;
    const char* text;
    QMessageBox::Icon icon;
  } cases[] = {
      {"exit 2", "An error has occurred while communicating with the machine.", QMessageBox::Warning},
      {"exit 3", "An invalid process has occurred.", QMessageBox::Warning},
      {"exit 4", "Insufficient memory, or file access failure.", QMessageBox::Critical},
      {"exit 9", "An invalid process has occurred.", QMessageBox::Critical},
  };
  for (const auto& c : cases) {
    CFindhawkDLLApp app(LibraryWithScriptAgent(c.agent));
    gui_testing::MessageRecorder messages;
    UINT count = 0;
    int error = 0;
    EXPECT_EQ(findhawk_calls::GetDetectedW(app, nullptr, 0, &count, &error, std::nullopt), nullptr);
    ASSERT_EQ(messages.Messages().size(), 1u) << c.agent;
    EXPECT_EQ(messages.Messages()[0].text, c.text) << c.agent;
    EXPECT_EQ(messages.Messages()[0].icon, c.icon) << c.agent;
  }
  // A cancelled search ends without a message.
  CFindhawkDLLApp app(LibraryWithScriptAgent("exit 1"));
  gui_testing::MessageRecorder messages;
  UINT count = 0;
  // A message box is modal within the call, where the recorder closes it: once the call returns,
  // a box that was shown has been recorded.
  EXPECT_EQ(findhawk_calls::GetDetectedW(app, nullptr, 0, &count, nullptr, std::nullopt), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

// The error box goes through the platform's message box hook, so a host without widgets (or a
// test) answers it and no Qt box is shown.
TEST(FindhawkMessages, TheHookAnswersTheErrorBox) {
  std::vector<platform::MessageBoxRequest> asked;
  const platform::MessageBoxHook previous = platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
    asked.push_back(r);
    return IDOK;
  });
  ShowFindhawkError(nullptr, 4);
  ShowFindhawkError(nullptr, 2);
  ShowFindhawkError(nullptr, 1);  // cancelled: nothing
  platform::SetMessageBoxHook(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, u"Insufficient memory, or file access failure.");
  EXPECT_EQ(asked[0].caption, u"Device Search");
  EXPECT_EQ(asked[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(asked[1].text, u"An error has occurred while communicating with the machine.");
  EXPECT_EQ(asked[1].type, MB_OK | MB_ICONWARNING);
}

}  // namespace
