// The Device Options page in the device sheet as the printer's properties show it: the queue's
// module loaded by the spooler, the page in the common property sheet, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "device_options_page.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform_testing/queue_administrators.h"
#include "platform/spooler.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using gui_testing::Child;

namespace {

class DeviceOptionsPageTest : public UiQueueTest {
 protected:
  HANDLE Queue(const std::function<void(driverrecord::PrinterData&)>& change = {}) {
    HANDLE printer = AddQueue(u"Q");
    driverrecord::PrinterData record{};
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    if (change) change(record);
    EXPECT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
    return printer;
  }
  // Shows the printer's properties, runs `action` on the Device Options page and confirms with OK.
  void OnPage(HANDLE printer, const std::function<void(QWidget*)>& action) {
    const platform::DriverFile module = Module(printer);
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      QWidget* page = Child<QTabWidget>(sheet, "Tabs")->widget(0);
      EXPECT_EQ(page->objectName(), "DeviceOptionsPage");
      action(page);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    module.Bind<PFN_PrinterProperties>("PrinterProperties")(nullptr, printer);
  }
  driverrecord::DeviceOptions StoredOptions(HANDLE printer) {
    driverrecord::PrinterData record{};
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    return record.DeviceOptions;
  }
};

TEST_F(DeviceOptionsPageTest, TheTemplateFollowsTheDriverIni) {
  struct Case {
    const char* ini;
    bool duplexUnit, thirdCassette;
  } const cases[] = {{"[UI]\r\n", true, true},
                     {"[UI]\r\nDuplexUnit=0\r\n", false, true},
                     {"[UI]\r\nControlRectOPDLG=0,0,330,216\r\n", true, false},
                     {"[UI]\r\nControlRectOPDLG=0,0,330,216\r\nDuplexUnit=0\r\n", false, false}};
  for (const Case& c : cases) {
    WriteIni("qx71xprt.ini", c.ini);
    HANDLE printer = Queue();
    OnPage(printer, [&](QWidget* page) {
      EXPECT_EQ(page->findChild<QCheckBox*>("1312") != nullptr, c.duplexUnit) << c.ini;
      EXPECT_EQ(page->findChild<QCheckBox*>("1304") != nullptr, c.thirdCassette) << c.ini;
      EXPECT_NE(page->findChild<QCheckBox*>("1303"), nullptr) << c.ini;
    });
    ASSERT_TRUE(DeletePrinter(printer));
  }
}

TEST_F(DeviceOptionsPageTest, TheFourthCassetteBringsTheSecondAndThirdAndClearsTheCabinet) {
  HANDLE printer = Queue([](auto& r) {
    r.DeviceOptions.Cassette2 = 0;
    r.DeviceOptions.Cassette3 = 0;
    r.DeviceOptions.LargeCapacityCabinet = 1;
  });
  OnPage(printer, [&](QWidget* page) {
    QTest::mouseClick(Child<QCheckBox>(page, "1305"), Qt::LeftButton);
    EXPECT_TRUE(Child<QCheckBox>(page, "1303")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, "1304")->isChecked());
  });
  const driverrecord::DeviceOptions options = StoredOptions(printer);
  EXPECT_EQ(options.Cassette2, 1);
  EXPECT_EQ(options.Cassette3, 1);
  EXPECT_EQ(options.Cassette4, 1);
  EXPECT_EQ(options.LargeCapacityCabinet, 0);
}

TEST_F(DeviceOptionsPageTest, AnOrdinaryUserSeesEveryBoxDisabled) {
  HANDLE printer = Queue();
  // The queue's record names another account as its administrator.
  ASSERT_EQ(platform_testing::NameQueueAdministrator(u"Q", platform_testing::kOtherAccountSid), ERROR_SUCCESS);
  QString caption;
  int boxes = 0;
  OnPage(printer, [&](QWidget* page) {
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
      ++boxes;
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    caption = Child<QLabel>(page, "1053")->text();
  });
  EXPECT_EQ(boxes, 4);
  EXPECT_EQ(caption.toStdString(),
            "Device Option Settings\nSettings cannot be changed without an administrator authorization.");
}

TEST_F(DeviceOptionsPageTest, ApplyWritesTheChosenModel) {
  WriteIni("qx71xprt.ini",
           "[MultiDevice]\r\nCount=2\r\nNickName1=QX7100\r\nNickName2=QX7150\r\n[UI]\r\nCassette2=1\r\n"
           "Cassette3=1\r\nCassette4=1\r\n");
  HANDLE printer = Queue();
  QStringList models;
  OnPage(printer, [&](QWidget* page) {
    auto* list = Child<QComboBox>(page, "1318");
    for (int i = 0; i < list->count(); ++i) models << list->itemText(i);
    list->setCurrentIndex(1);
    Q_EMIT list->activated(1);
  });
  EXPECT_EQ(models, (QStringList{"QX7100", "QX7150"}));
  const auto index = ReadValue(printer, u"ProfileIndex");
  ASSERT_TRUE(index.has_value());
  ASSERT_EQ(index->type, REG_DWORD);
  DWORD value = 0;
  ASSERT_EQ(index->bytes.size(), sizeof value);
  std::memcpy(&value, index->bytes.data(), sizeof value);
  EXPECT_EQ(value, 1u);
}

TEST(DeviceOptionsMnemonicsTest, EveryTemplatesMnemonicsReachTheirControls) {
  for (QWidget* page : {qx71xpui::MakeDeviceOptionsPage105(nullptr), qx71xpui::MakeDeviceOptionsPage122(nullptr)}) {
    const auto faults = platform_testing::MnemonicFaults(*page);
    EXPECT_TRUE(faults.empty()) << faults.front();
    const auto cut = platform_testing::CutTextFaults(*page);
    EXPECT_TRUE(cut.empty()) << cut.front();
    platform_testing::SaveScreenshot(*page, "DeviceOptionsPage");
    delete page;
  }
}

}  // namespace
