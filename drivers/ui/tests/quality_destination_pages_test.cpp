// The Print Quality and Destination pages in the document sheet as an application opens it: the
// queue's module loaded by the spooler, the pages in the common property sheet, offscreen.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/spooler.h"
#include "print_quality_page.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using driverrecord::DriverDevmode;
using gui_testing::Child;

namespace {

// Pages are found by object name, so neither the order nor the captions of the tabs matter. The
// page is made current because the tests send real mouse and key events to its controls, which
// have to be visible. A missing page throws, so callers never get null.
QWidget* ShowPage(QWidget* sheet, const char* name) {
  auto* tabs = Child<QTabWidget>(sheet, "Tabs");
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->objectName() != name) continue;
    tabs->setCurrentIndex(i);
    return tabs->widget(i);
  }
  throw std::runtime_error(std::string("no page ") + name);
}

class QualityDestinationPagesTest : public UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
  }
  // Adds a queue and edits its stored record by read, change and save, so fields that `change`
  // leaves alone keep what AddQueue stored. The queue name is fixed, which is why tests that loop
  // delete the printer at the end of each round.
  HANDLE Queue(const std::function<void(driverrecord::PrinterData&)>& change) {
    HANDLE printer = AddQueue(u"Q");
    driverrecord::PrinterData record{};
    // EXPECT and not ASSERT, here and in OnPage, because a fatal assertion can only return from a
    // void function.
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    change(record);
    EXPECT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
    return printer;
  }
  // Opens the document sheet, runs `action` on page `name` and confirms with OK; the output.
  DriverDevmode OnPage(HANDLE printer, const char* name, const std::function<void(QWidget*)>& action) {
    // Has to be registered before DocumentPropertiesW, which with DM_IN_PROMPT does not return
    // until the sheet is closed. The handler runs inside that call, so capturing the locals by
    // reference is sound.
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      action(ShowPage(sheet, name));
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    DriverDevmode out{};
    // No input devmode is passed, so the sheet starts from the settings saved by Queue. The output
    // pointer is to the public part, but the tests read the private part that the driver fills in
    // along with it.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    return out;
  }
};

TEST_F(QualityDestinationPagesTest, TheGrayScaleBoxNeedsTheModelsSwitch) {
  struct Case {
    const char* ini;
    // Both cases set the same key to the same value and differ only in the section: under [UI] it
    // shows the box, under [RegEntry] it does not.
    bool shown;
  } const cases[] = {{"[RegEntry]\r\nSlowSpeed=1\r\n", false}, {"[UI]\r\nSlowSpeed=1\r\n", true}};
  for (const Case& c : cases) {
    WriteIni("qx71xprt.ini", c.ini);
    HANDLE printer = Queue([](auto& r) { r.QualitySettings.SlowSpeed = 0; });
    // Starts as the opposite of the expected value, so the check below fails if the page handler
    // never runs.
    bool shown = !c.shown;
    const DriverDevmode out = OnPage(printer, "PrintQualityPage", [&](QWidget* page) {
      // Looked up with findChild because null is the expected result in the first case.
      auto* box = page->findChild<QCheckBox*>("1230");
      shown = box != nullptr;
      if (box) QTest::mouseClick(box, Qt::LeftButton);
    });
    EXPECT_EQ(shown, c.shown) << c.ini;
    EXPECT_EQ(out.Private.QualitySettings.SlowSpeed, c.shown ? 1 : 0) << c.ini;
    ASSERT_TRUE(DeletePrinter(printer));
  }
}

TEST_F(QualityDestinationPagesTest, TheDensityIsClampedAndShownOnTheSlider) {
  struct Case {
    INT stored;
    int slider;
    // The slider position is the density plus 50, with the density held to -50 to 50: a stored -70
    // becomes -50 and position 0, 60 becomes 50 and position 100. Zero is shown with a leading
    // space where the sign would be.
    const char* text;
  } const cases[] = {{-70, 0, "-50"}, {60, 100, "+50"}, {0, 50, " 0"}};
  for (const Case& c : cases) {
    HANDLE printer = Queue([&](auto& r) { r.QualitySettings.Density = c.stored; });
    const DriverDevmode out = OnPage(printer, "PrintQualityPage", [&](QWidget* page) {
      EXPECT_EQ(Child<QSlider>(page, "1214")->value(), c.slider) << c.stored;
      EXPECT_EQ(Child<QLabel>(page, "1218")->text().toStdString(), c.text) << c.stored;
    });
    // The clamped value is also what OK writes: a stored -70 comes back as -50 though nobody moved
    // the slider.
    EXPECT_EQ(out.Private.QualitySettings.Density, c.slider - 50) << c.stored;
    ASSERT_TRUE(DeletePrinter(printer));
  }
}

TEST_F(QualityDestinationPagesTest, KeysWheelAndHeldButtonsStepTheDensity) {
  platform::ManualClock clock;
  // Set before the sheet opens, so the button repeat follows the time this test advances and not
  // real time.
  qx71xpui::SetDensityRepeatClock(clock);
  HANDLE printer = Queue([](auto& r) { r.QualitySettings.Density = 45; });
  const DriverDevmode out = OnPage(printer, "PrintQualityPage", [&](QWidget* page) {
    auto* slider = Child<QSlider>(page, "1214");
    auto* text = Child<QLabel>(page, "1218");
    // From 45 a page step up stops at the limit of 50. Page down and one line down then take off
    // 11 together, giving 39.
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(text->text().toStdString(), "+50");
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(text->text().toStdString(), "+39");
    // This button puts the slider back to its middle, position 50, which is density 0 and the base
    // for the counts below.
    QTest::mouseClick(Child<QPushButton>(page, "1219"), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 50);

    // Held for ten ticks: one step at the press, one at each of ticks 5 to 10.
    auto* darken = Child<QPushButton>(page, "1213");
    QTest::mousePress(darken, Qt::LeftButton);
    clock.Advance(std::chrono::milliseconds(1000));
    // Advancing the clock alone changes nothing on screen until events are processed, hence the
    // wait. From 0, one step at the press and six repeats make 7.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->text() == "+7"; }, 3000)) << text->text().toStdString();
    QTest::mouseRelease(darken, Qt::LeftButton);
    clock.Advance(std::chrono::milliseconds(1000));
    // Real time for the event loop, so that a step wrongly made after the release would show up
    // before the check.
    QTest::qWait(250);
    EXPECT_EQ(text->text().toStdString(), "+7") << "the release ends the repeat and adds no click";

    auto* lighten = Child<QPushButton>(page, "1212");
    lighten->setFocus();
    // The keyboard path: Space on the focused button makes one step down, from 7 to 6, and that is
    // the value OK returns.
    QTest::keyClick(lighten, Qt::Key_Space);
    EXPECT_EQ(text->text().toStdString(), "+6");
  });
  EXPECT_EQ(out.Private.QualitySettings.Density, 6);
}

// Toner saving and resolution are stored with values other than their defaults, so the reset to 0
// and 3 is visible. Density 20 has to survive the same click.
TEST_F(QualityDestinationPagesTest, RestoreDefaultsKeepsTheDensity) {
  HANDLE printer = Queue([](auto& r) {
    r.QualitySettings.Density = 20;
    r.QualitySettings.TonerSaving = 1;
    r.QualitySettings.Resolution = 1;
  });
  const DriverDevmode out = OnPage(printer, "PrintQualityPage", [&](QWidget* page) {
    QTest::mouseClick(Child<QPushButton>(page, "1001"), Qt::LeftButton);
    EXPECT_TRUE(Child<QRadioButton>(page, "1203")->isChecked());
  });
  EXPECT_EQ(out.Private.QualitySettings.Density, 20);
  EXPECT_EQ(out.Private.QualitySettings.TonerSaving, 0);
  EXPECT_EQ(out.Private.QualitySettings.Resolution, 3);
}

// The click on this page has to change settings that belong to layout: with 3 copies and duplex
// on, choosing 1255 clears Duplex and Booklet as well as Sort.
TEST_F(QualityDestinationPagesTest, SortOffWithCopiesAndDuplexTurnsDuplexAndBookletOff) {
  HANDLE printer = Queue([](auto& r) {
    r.DeviceOptions.DuplexUnit = 1;
    r.PaperSettings.Copies = 3;
    r.DefaultCopies = 3;
    r.PaperSettings.Sort = 1;
    r.LayoutSettings.Duplex = 1;
    r.LayoutSettings.Booklet = 6;
  });
  const DriverDevmode out = OnPage(printer, "DestinationPage", [&](QWidget* page) {
    EXPECT_EQ(page->findChild<QWidget*>("1257"), nullptr) << "template 104 has no Shift group";
    EXPECT_TRUE(Child<QRadioButton>(page, "1254")->isChecked());
    QTest::mouseClick(Child<QRadioButton>(page, "1255"), Qt::LeftButton);
  });
  EXPECT_EQ(out.Private.PaperSettings.Sort, 0);
  EXPECT_EQ(out.Private.LayoutSettings.Duplex, 0);
  EXPECT_EQ(out.Private.LayoutSettings.Booklet, 0);
}

TEST_F(QualityDestinationPagesTest, DestinationRestoreDefaultsAndCrissCross) {
  HANDLE printer = Queue([](auto& r) {
    r.PaperSettings.Sort = 1;
    r.PaperSettings.PaperSource = 2;
    r.DeviceOptions.Cassette2 = 1;
  });
  const DriverDevmode out = OnPage(printer, "DestinationPage", [&](QWidget* page) {
    QTest::mouseClick(Child<QRadioButton>(page, "1275"), Qt::LeftButton);  // criss-cross takes source Auto
    EXPECT_TRUE(Child<QRadioButton>(page, "1275")->isChecked());
    // Comes after the criss-cross click, so the reset has both a stored Sort of 1 and a fresh
    // change on the page to undo.
    QTest::mouseClick(Child<QPushButton>(page, "1001"), Qt::LeftButton);
    EXPECT_TRUE(Child<QRadioButton>(page, "1255")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(page, "1276")->isChecked());
  });
  EXPECT_EQ(out.Private.PaperSettings.Sort, 0);
  EXPECT_EQ(out.Private.PaperSettings.CrissCross, 0);
  // The queue was stored with source 2. Restoring the defaults does not bring it back after
  // criss-cross has replaced it.
  EXPECT_EQ(out.Private.PaperSettings.PaperSource, 0);
}

}  // namespace
