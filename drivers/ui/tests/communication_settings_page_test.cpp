// The fax device sheet's Communication Settings page as the printer's properties show it, and the
// administrator's caption of the printer's Device Options.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "dialog_toolkit.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "picture_panel.h"
#include "platform/driver_file.h"
#include "platform/printer_interface.h"
#include "platform_testing/screenshot.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using gui_testing::Child;

namespace {

class DeviceSheetPagesTest : public UiQueueTest {
 protected:
  // Opens the printer's properties, runs `action` on the first page and confirms the sheet.
  static void OnFirstPage(HANDLE printer, const char* name, const std::function<void(QWidget*)>& action) {
    const platform::DriverFile module = Module(printer);
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      QWidget* page = Child<QTabWidget>(sheet, "Tabs")->widget(0);
      EXPECT_EQ(page->objectName(), name);
      action(page);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(module.Bind<PFN_PrinterProperties>("PrinterProperties")(nullptr, printer));
  }
};

// What is typed is kept within 1 to 65535 as it is typed; a stored port out of range shows 80;
// the device sheet saves the port.
TEST_F(DeviceSheetPagesTest, ThePortStaysInRangeWhileTyped) {
  HANDLE printer = AddQueue(u"Fax", true);
  driverrecord::fax::PrinterData record{};
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
  record.CommSettings.HttpPort = 0;
  ASSERT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
  struct Case {
    const char* typed;  // replaces the whole text; empty: the text deleted
    const char* shown;
  } const cases[] = {{"70000", "65535"}, {"0", "1"}, {"", "1"}, {"8080", "8080"}};
  QString opened;
  OnFirstPage(printer, "CommunicationSettingsPage", [&](QWidget* page) {
    auto* edit = Child<QLineEdit>(page, "1803");
    opened = edit->text();
    for (const Case& c : cases) {
      edit->setFocus();
      edit->selectAll();
      if (*c.typed == '\0')
        QTest::keyClick(edit, Qt::Key_Backspace);
      else
        QTest::keyClicks(edit, c.typed);
      EXPECT_EQ(edit->text(), c.shown) << c.typed;
    }
    platform_testing::SaveScreenshot(*page, "communication_settings_page");
  });
  EXPECT_EQ(opened, "80");
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
  EXPECT_EQ(record.CommSettings.HttpPort, 8080);
}

TEST_F(DeviceSheetPagesTest, AnAdministratorsCaptionHasBothLines) {
  HANDLE printer = AddQueue(u"Q");
  std::pair<UINT, UINT> caption;
  QString first, second;
  OnFirstPage(printer, "DeviceOptionsPage", [&](QWidget* page) {
    const qx71xpui::PicturePanel* panel = qx71xpui::PanelOf(page, 1053);
    ASSERT_NE(panel, nullptr);
    caption = {panel->captionIds[0], panel->captionIds[1]};
    first = qx71xpui::UiText(caption.first);
    second = qx71xpui::UiText(caption.second);
  });
  EXPECT_EQ(caption, std::pair(13030u, 13031u));
  EXPECT_EQ(first, "Device Option Settings");
  EXPECT_FALSE(second.trimmed().isEmpty());
}

}  // namespace
