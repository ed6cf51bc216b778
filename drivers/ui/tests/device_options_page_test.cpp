// The Device Options page in the device sheet as the printer's properties show it: the queue's
// module loaded by the spooler, the page in the common property sheet, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "device_options_page.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform_testing/queue_administrators.h"
#include "platform/spooler.h"
#include "platform_testing/screenshot.h"
#include "picture_panel.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using gui_testing::Child;

namespace {

// A test prepares a queue's stored record with Queue, works the page inside OnPage, and after OK
// reads the outcome back with StoredOptions. Tests that need driver settings write the ini before
// they add the queue.
class DeviceOptionsPageTest : public UiQueueTest {
 protected:
  // The queue's device profile is its first.
  static void ChooseFirstProfile(HANDLE printer) {
    // Profiles are counted from 0 here, though the ini numbers its nicknames from 1.
    const DWORD index = 0;
    ASSERT_EQ(SetPrinterDataW(printer, u"ProfileIndex", REG_DWORD, reinterpret_cast<const BYTE*>(&index), sizeof index),
              ERROR_SUCCESS);
  }
  // Changes the record that adding the queue has stored, so fields that `change` leaves alone keep
  // their defaults. The checks are EXPECT because a function returning a value cannot use ASSERT.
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
    // Held until the call below has returned, since the sheet runs the module's code.
    const platform::DriverFile module = Module(printer);
    // Arranged before the properties are opened: that call is modal and returns only once the
    // sheet is closed, which the click on OK at the end does. A failed ASSERT inside `action`
    // leaves only that lambda, so OK is still clicked and the sheet does not stay open.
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
  // The two ini keys act independently, and the four cases cover their combinations: DuplexUnit=0
  // takes away box 1312, and the given ControlRectOPDLG takes away box 1304. Box 1303 is there in
  // all four.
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
      // findChild gives null for a box the template lacks, which is the very thing being tested.
      EXPECT_EQ(page->findChild<QCheckBox*>("1312") != nullptr, c.duplexUnit) << c.ini;
      EXPECT_EQ(page->findChild<QCheckBox*>("1304") != nullptr, c.thirdCassette) << c.ini;
      EXPECT_NE(page->findChild<QCheckBox*>("1303"), nullptr) << c.ini;
    });
    // The next round adds a queue of the same name, so this one has to go first.
    ASSERT_TRUE(DeletePrinter(printer));
  }
}

// The administrator's model list offers the profiles' models; without one it is empty and offers
// nothing, so it is disabled with its label.
TEST_F(DeviceOptionsPageTest, TheModelListIsLiveOnlyWithModels) {
  // The second case has a device count but no nickname, and the list is still expected to be
  // empty.
  struct Case {
    const char* ini;
    int models;
  } const cases[] = {{"[UI]\r\n", 0},
                     {"[MultiDevice]\r\nCount=1\r\n", 0},
                     {"[MultiDevice]\r\nCount=2\r\nNickName1=QX7100\r\nNickName2=QX7150\r\n", 2}};
  for (const Case& c : cases) {
    WriteIni("qx71xprt.ini", c.ini);
    HANDLE printer = Queue();
    OnPage(printer, [&](QWidget* page) {
      auto* list = Child<QComboBox>(page, "1318");
      EXPECT_EQ(list->count(), c.models) << c.ini;
      EXPECT_EQ(list->isEnabled(), c.models > 0) << c.ini;
      EXPECT_EQ(Child<QLabel>(page, "1317")->isEnabled(), c.models > 0) << c.ini;
    });
    ASSERT_TRUE(DeletePrinter(printer));
  }
}

TEST_F(DeviceOptionsPageTest, TheFourthCassetteBringsTheSecondAndThirdAndClearsTheCabinet) {
  // The starting state conflicts with a fourth cassette on both sides: the cassettes below it are
  // missing and the cabinet is present.
  HANDLE printer = Queue([](auto& r) {
    r.DeviceOptions.Cassette2 = 0;
    r.DeviceOptions.Cassette3 = 0;
    r.DeviceOptions.LargeCapacityCabinet = 1;
  });
  OnPage(printer, [&](QWidget* page) {
    // A real click, so the page's own handling runs as it does for a user; the boxes it brings
    // along are checked at once.
    QTest::mouseClick(Child<QCheckBox>(page, "1305"), Qt::LeftButton);
    EXPECT_TRUE(Child<QCheckBox>(page, "1303")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, "1304")->isChecked());
  });
  // Read after OK, which shows that the linked changes are saved and not only displayed. The
  // cabinet is checked only here.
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
  // Filled inside the action and compared after it, because the panel is gone once the sheet has
  // closed.
  std::pair<UINT, UINT> caption;
  int boxes = 0;
  OnPage(printer, [&](QWidget* page) {
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
      // Counts the boxes not hidden on the page, while the check below covers hidden ones too.
      // Without the count, a page showing no boxes would pass.
      boxes += box->isVisibleTo(page);
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    const qx71xpui::PicturePanel* panel = qx71xpui::PanelOf(page, 1053);
    ASSERT_NE(panel, nullptr);
    caption = {panel->captionIds[0], panel->captionIds[1]};
  });
  EXPECT_EQ(boxes, 4);
  // "Device Option Settings", "Settings cannot be changed without an administrator authorization."
  EXPECT_EQ(caption, std::pair(13030u, 13032u));
}

// The mouse over an option box as Qt reports it.
void Hover(QWidget* box, bool enter) {
  // sendEvent delivers the event before it returns, so the panels can be checked straight after a
  // call.
  if (enter) {
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(box, &event);
  } else {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(box, &event);
  }
}

TEST_F(DeviceOptionsPageTest, HoveringAnOptionPreviewsTheDeviceWithIt) {
  // The [UI] keys name the options the model offers, the finisher among them, so that its box is
  // visible and can be hovered over.
  WriteIni("qx71xprt.ini",
           "[MultiDevice]\r\nCount=1\r\nNickName1=QX7100\r\n[UI]\r\nCassette2=1\r\nCassette3=1\r\nCassette4=1\r\n"
           "2BinTray=1\r\nFinisher=1\r\n");
  // The stored device has the second and third cassettes and the 2-bin tray, which gives the
  // picture expected first.
  HANDLE printer = Queue([](auto& r) {
    r.DeviceOptions.Cassette2 = r.DeviceOptions.Cassette3 = 1;
    r.DeviceOptions.TwoBinTray = 1;
  });
  ChooseFirstProfile(printer);
  OnPage(printer, [&](QWidget* page) {
    qx71xpui::PicturePanel* device = qx71xpui::PanelOf(page, 1052);
    qx71xpui::PicturePanel* caption = qx71xpui::PanelOf(page, 1053);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(device->pictureId, 30413u);  // 2nd and 3rd with the 2-bin tray
    auto* finisher = Child<QCheckBox>(page, "1314");
    ASSERT_TRUE(finisher->isVisibleTo(page));
    // The pointer only enters the box and nothing is clicked: the preview drops the 2-bin tray in
    // favour of the finisher, although the stored options still have the tray.
    Hover(finisher, true);
    // Without the 2-bin tray, with the finisher; its captions and its highlight.
    EXPECT_EQ(device->pictureId, 30416u);
    EXPECT_EQ(caption->captionIds[0], 13026u);
    EXPECT_EQ(caption->captionIds[1], 13027u);
    EXPECT_EQ(device->highlightId, 30439u);
    EXPECT_EQ(device->highlightOffset, (qx71xpui::PictureOffset{8, 31}));
    platform_testing::SaveScreenshot(*page, "DeviceOptionsPageHoveringFinisher");
    // Leaving has to bring back the earlier picture and caption and clear the highlight; otherwise
    // the preview would pass for the device's real state.
    Hover(finisher, false);
    EXPECT_EQ(device->pictureId, 30413u);
    EXPECT_EQ(caption->captionIds[0], 13030u);
    EXPECT_EQ(caption->captionIds[1], 13031u);
    EXPECT_EQ(device->highlightId, 0u);
    // A click shows the device as it now is.
    QTest::mouseClick(Child<QCheckBox>(page, "1305"), Qt::LeftButton);
    EXPECT_EQ(device->pictureId, 30419u);  // 2nd to 4th with the 2-bin tray
  });
  // The 3rd cassette over a device with the 2nd and 4th.
  driverrecord::PrinterData record{};
  // Closing the sheet with OK saved the fourth cassette clicked above, so clearing the third in
  // the record read back leaves the second and fourth.
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
  record.DeviceOptions.Cassette3 = 0;
  ASSERT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
  OnPage(printer, [&](QWidget* page) {
    qx71xpui::PicturePanel* device = qx71xpui::PanelOf(page, 1052);
    ASSERT_NE(device, nullptr);
    Hover(Child<QCheckBox>(page, "1304"), true);
    EXPECT_EQ(device->highlightId, 30436u);
    EXPECT_EQ(device->highlightOffset, (qx71xpui::PictureOffset{36, 96}));
    Hover(Child<QCheckBox>(page, "1304"), false);
  });
}

TEST_F(DeviceOptionsPageTest, TheModelsOptionsTakeTheRowsOfTheirGroups) {
  // One option in the cassette group and two in the other, so one group shrinks to a single row
  // and the other holds two.
  WriteIni("qx71xprt.ini",
           "[MultiDevice]\r\nCount=1\r\nNickName1=QX7100\r\n[UI]\r\nCassette2=1\r\nFinisher=1\r\n"
           "PunchUnit=1\r\n");
  // The template as it is drawn, before any row moves.
  std::unique_ptr<QWidget> plain(qx71xpui::MakeDeviceOptionsPage105(nullptr));
  // The expected positions are worked out from the untouched template rather than written as pixel
  // numbers, so they hold at whatever size the template is drawn.
  const QRect sources = Child<QWidget>(plain.get(), "1301")->geometry();
  const QRect others = Child<QWidget>(plain.get(), "1311")->geometry();
  const QRect second = Child<QWidget>(plain.get(), "1303")->geometry();
  const QRect third = Child<QWidget>(plain.get(), "1304")->geometry();
  // QRect::bottom() is the last row of pixels inside the rectangle, hence the - 1: a box at y 10
  // with height 5 has its bottom at 14, and a next one at 18 leaves a gap of 18 - 14 - 1 = 3.
  const int top = second.y() - sources.y(), gap = third.y() - second.bottom() - 1;
  // From the last cassette box to the group's lower edge; both ends are inclusive, so nothing is
  // subtracted.
  const int bottom = sources.bottom() - Child<QWidget>(plain.get(), "1305")->geometry().bottom();
  HANDLE printer = Queue();
  ChooseFirstProfile(printer);
  OnPage(printer, [&](QWidget* page) {
    QStringList shown;
    for (QCheckBox* box : page->findChildren<QCheckBox*>())
      if (box->isVisibleTo(page)) shown << box->objectName();
    // Sorted because the order of the child widgets is not what is being tested.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"1303", "1314", "1315"}));
    const QRect group = Child<QWidget>(page, "1301")->geometry();
    // One row is left: the space above it, the row and the space below it.
    EXPECT_EQ(group.height(), top + second.height() + bottom);
    const QRect other = Child<QWidget>(page, "1311")->geometry();
    // The second group moves up with the shrunken first one and keeps the template's distance from
    // it.
    EXPECT_EQ(other.y(), group.bottom() + 1 + (others.y() - sources.bottom() - 1));
    EXPECT_EQ(Child<QWidget>(page, "1314")->y(), other.y() + top);
    // The second row follows the first by one box height and one gap, so the visible options close
    // up with no empty row between them.
    EXPECT_EQ(Child<QWidget>(page, "1315")->y(), other.y() + top + second.height() + gap);
    EXPECT_EQ(other.height(), top + 2 * second.height() + gap + bottom);
  });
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
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to reach the page's handler.
    Q_EMIT list->activated(1);
  });
  EXPECT_EQ(models, (QStringList{"QX7100", "QX7150"}));
  const auto index = ReadValue(printer, u"ProfileIndex");
  ASSERT_TRUE(index.has_value());
  ASSERT_EQ(index->type, REG_DWORD);
  DWORD value = 0;
  // The size is checked before the copy, so memcpy cannot read past the stored bytes.
  ASSERT_EQ(index->bytes.size(), sizeof value);
  std::memcpy(&value, index->bytes.data(), sizeof value);
  // The second entry of the list, counted from 0.
  EXPECT_EQ(value, 1u);
}

}  // namespace
