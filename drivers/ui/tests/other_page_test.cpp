// The Other page in the document sheet: present only where the driver INI asks for it, and the
// application's duplex field of the output follows its box.
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/message_box.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using driverrecord::DriverDevmode;
using gui_testing::Child;

namespace {

// Both tests start from the same stored record, duplex on with AppDuplex cleared, and then read
// results through DocumentPropertiesW rather than from the sheet's widgets.
class OtherPageTest : public UiQueueTest {
 protected:
  // Reads the stored record first and overrides just the fields the tests rest on. The checks are
  // EXPECT because ASSERT returns without a value, which a function returning a HANDLE can't
  // compile.
  HANDLE Queue() {
    HANDLE printer = AddQueue(u"Q");
    driverrecord::PrinterData record{};
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    record.DeviceOptions.DuplexUnit = 1;
    record.LayoutSettings.Duplex = 1;
    record.LayoutSettings.BindingSide = 1;  // Left
    record.LayoutSettings.NupLayout = 0;
    record.LayoutSettings.Booklet = 0;
    record.PaperSettings.Orientation = 1;
    record.AuthUserInfo.AppDuplex = 0;
    EXPECT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
    return printer;
  }
};

TEST_F(OtherPageTest, TheApplicationsDuplexFollowsTheBox) {
  WriteIni("qx71xprt.ini", "[UI]\r\nOther=1\r\n");
  HANDLE printer = Queue();
  struct Case {
    bool check;
    short duplex;
  } const cases[] = {{true, 2}, {false, 1}};  // Left binding, portrait: DMDUP_VERTICAL; else simplex
  for (const Case& c : cases) {
    // The handler is set up before the prompting call below, which returns once a button closes
    // the sheet.
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      auto* tabs = Child<QTabWidget>(sheet, "Tabs");
      // Taking the last tab also pins the page's place in the tab order.
      QWidget* other = tabs->widget(tabs->count() - 1);
      ASSERT_EQ(other->objectName(), "OtherPage");
      tabs->setCurrentWidget(other);
      auto* box = Child<QCheckBox>(other, "1672");
      // Clicks just when the state differs, so the second case works whatever the first left in
      // the box.
      if (box->isChecked() != c.check) QTest::mouseClick(box, Qt::LeftButton);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    DriverDevmode out{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT),
              IDOK);
    EXPECT_EQ(out.Private.AuthUserInfo.AppDuplex, c.check ? 1 : 0);
    // This call gets no input DEVMODE and shows no sheet, so dmDuplex has to come from what OK
    // kept. Queue() stored Duplex 1 for both cases; the expected 2 or 1 therefore follows the box.
    DriverDevmode later{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &later.Public, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(later.Public.dmDuplex, c.duplex) << c.check;
  }
}

TEST_F(OtherPageTest, WithoutTheIniSwitchThereIsNoOtherPage) {
  HANDLE printer = Queue();
  QStringList pages;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    auto* tabs = Child<QTabWidget>(sheet, "Tabs");
    for (int i = 0; i < tabs->count(); ++i) pages << tabs->widget(i)->objectName();
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  DriverDevmode out{};
  DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
  EXPECT_FALSE(pages.contains("OtherPage"));
  // The exact count also catches a sheet that never opened: an empty list would pass the check
  // above.
  EXPECT_EQ(pages.size(), 5);
}

}  // namespace
