// Every page and dialog of both builds as their sheets show them to a user: the document sheet
// through DocumentPropertiesW and the device sheet through PrinterProperties, with the text source
// an installation puts beside the module (and without one, where the templates' texts stay). Each
// is judged as shown (mnemonics, cut texts, controls across their group's frame) and written as a
// screenshot; each sheet is titled with its printer and fits a 768-pixel screen.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "platform_testing/spooler_ports.h"
#include "qx71xpui/qx71xpui.h"
#include "queue_data.h"
#include "sheet_controls.h"
#include "ui_queue.h"

using namespace ui_testing;
using gui_testing::Child;

namespace {

// The height a sheet may take on a 1024 x 768 screen: the work area above a 40-pixel taskbar, less
// a 30-pixel title bar.
constexpr int kSheetHeightOnSmallScreen = 768 - 40 - 30;

// The row where a group box draws the top line of its frame, below its title: the first row that
// differs from the background near its right edge, away from the title.
int FrameTop(QGroupBox& box) {
  const QImage image = box.grab().toImage();
  const int x = image.width() - 4;
  for (int y = 1; y < image.height(); ++y)
    if (image.pixel(x, y) != image.pixel(x, 0)) return y;
  return 0;
}

// Controls that lie over a group box but reach outside its frame (a button sticking up through
// the frame's top line, a box crossing its side).
std::vector<std::string> GroupFrameFaults(QWidget& window) {
  std::vector<std::string> faults;
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
    if (!box->isVisibleTo(&window) || box->parentWidget() == nullptr) continue;
    const QRect frame = box->geometry().adjusted(0, FrameTop(*box), 0, 0);
    for (QWidget* sibling : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // A group around this one holds it rather than lying over it.
      if (sibling == box || !sibling->isVisibleTo(&window) || !sibling->geometry().intersects(box->geometry()) ||
          sibling->geometry().contains(box->geometry()))
        continue;
      if (!frame.contains(sibling->geometry()))
        faults.push_back(sibling->objectName().toStdString() + " reaches outside the frame of group " +
                         box->objectName().toStdString() + " \"" + box->title().toStdString() + "\"");
    }
  }
  return faults;
}

// The window as shown (a dialog, or a sheet showing `page`): its faults reported under `shot`, and
// its screenshot.
void Judge(QWidget& window, const QString& shot, QWidget* page = nullptr) {
  QApplication::processEvents();
  for (const std::string& fault : platform_testing::MnemonicFaults(page != nullptr ? *page : window))
    ADD_FAILURE() << shot.toStdString() << ": " << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(window))
    ADD_FAILURE() << shot.toStdString() << ": " << fault;
  for (const std::string& fault : GroupFrameFaults(window)) ADD_FAILURE() << shot.toStdString() << ": " << fault;
  platform_testing::SaveScreenshot(window, shot);
}

// The page's controls begin at its top margin: no empty band above them.
void ExpectNoBandAtTheTop(QWidget* page, const QString& shot) {
  int top = page->height();
  for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisibleTo(page)) top = std::min(top, child->y());
  EXPECT_LE(top, platform::gui::DialogUnitRect(*page, 0, 0, 0, 10).height()) << shot.toStdString();
}

// The About page or dialog shows the driver's icon: a picture with opaque pixels.
void ExpectIcon(QWidget* about, const QString& shot) {
  bool icon = false;
  for (QLabel* label : about->findChildren<QLabel*>()) {
    const QImage image = label->pixmap().toImage();
    for (int y = 0; y < image.height() && !icon; ++y)
      for (int x = 0; x < image.width() && !icon; ++x) icon = qAlpha(image.pixel(x, y)) == 255;
  }
  EXPECT_TRUE(icon) << shot.toStdString();
}

// Opens dialog `name` with button `button` of `page`, judges it and closes it with `close`.
void JudgeDialog(QWidget* page, int button, const char* name, const QString& shot, const char* close = "IDCANCEL") {
  bool shown = false;
  gui_testing::OnModal(name, [&](QWidget* dialog) {
    shown = true;
    Judge(*dialog, shot);
    if (dialog->objectName() == "AboutDialog") ExpectIcon(dialog, shot);
    QTest::mouseClick(Child<QPushButton>(dialog, close), Qt::LeftButton);
  });
  auto* opener = Child<QPushButton>(page, std::to_string(button).c_str());
  ASSERT_TRUE(opener->isEnabled()) << shot.toStdString();
  QTest::mouseClick(opener, Qt::LeftButton);
  EXPECT_TRUE(shown) << shot.toStdString();
}

// The modal dialogs a document page opens, each in the state that enables its button.
void JudgePageDialogs(QWidget* page, const QString& prefix) {
  const QString name = page->objectName();
  if (name == "PaperPage" || name == "FaxPaperPage" || name == "PageLayoutPage")
    JudgeDialog(page, 1002, "AboutDialog", prefix + "AboutDialog", "IDOK");
  if (name == "PaperPage") {
    JudgeDialog(page, 1120, "EditCustomSizeDialog", prefix + "EditCustomSizeDialog");
    QTest::mouseClick(Child<QCheckBox>(page, "1131"), Qt::LeftButton);
    JudgeDialog(page, 1132, "CoverSheetSettingsDialog", prefix + "CoverSheetSettingsDialog");
  }
  if (name == "FaxPaperPage" || name == "PrintQualityPage")
    JudgeDialog(page, 1229, "AdvancedOptionsDialog", prefix + "AdvancedOptionsDialog");
  if (name == "PageLayoutPage") {
    Choose(page, "1154", 3);  // Combine on: its dialog opens
    JudgeDialog(page, 1152, "LayoutSettingsDialog", prefix + "LayoutSettingsDialog");
    QTest::mouseClick(Child<QRadioButton>(page, "1161"), Qt::LeftButton);
    JudgeDialog(page, 1166, "BindingMarginDialog", prefix + "BindingMarginDialogDuplex");
    QTest::mouseClick(Child<QRadioButton>(page, "1160"), Qt::LeftButton);
    JudgeDialog(page, 1166, "BindingMarginDialog", prefix + "BindingMarginDialog");
  }
}

// A sheet's frame: its title names the printer, and it fits a small screen.
void JudgeSheet(QWidget* sheet, const std::u16string& printer, const QString& prefix) {
  EXPECT_EQ(sheet->windowTitle(), QString::fromStdU16String(printer) + " Properties") << prefix.toStdString();
  EXPECT_LE(sheet->frameGeometry().height(), kSheetHeightOnSmallScreen) << prefix.toStdString();
}

struct SheetCase {
  bool fax;
  bool textSource;  // the resource library beside the module
  const char* ini;  // the driver INI
  int documentPages;
  const char* prefix;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.prefix; }

class SheetPagesTest : public UiQueueTest, public ::testing::WithParamInterface<SheetCase> {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
    ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", u"LPT1:", 12), 0u);
  }
  // Answers the next sheet of `printer` (the document or the device sheet): judges the sheet and
  // each of its pages in turn (the page shown, then `more` on it) and cancels it.
  static void OnEachPage(const std::u16string& printer, const QString& prefix, const char* sheetKind,
                         const std::function<void(QWidget*)>& more) {
    // The sheet opens after this returns: the answer keeps copies.
    gui_testing::OnModal("PropertySheet", [printer, prefix, sheetKind, more](QWidget* sheet) {
      JudgeSheet(sheet, printer, prefix + sheetKind);
      auto* tabs = Child<QTabWidget>(sheet, "Tabs");
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        Judge(*sheet, prefix + page->objectName(), page);
        ExpectNoBandAtTheTop(page, prefix + page->objectName());
        more(page);
      }
      QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
    });
  }
};

TEST_P(SheetPagesTest, EveryPageAndDialogShowsItsTextsWholeAndTheSheetFits) {
  const SheetCase& c = GetParam();
  if (!c.textSource) std::filesystem::remove(DriverFolder() / "qx71xprc.so");
  WriteIni(c.fax ? "qx71xfax.ini" : "qx71xprt.ini", c.ini);
  const std::u16string name = c.fax ? u"Front Fax" : u"Front Desk";
  HANDLE printer = AddQueue(name, c.fax, u"LPT1:");
  ASSERT_NE(printer, nullptr);
  if (!c.fax)
    ChangeStored(printer, [](auto& r) {
      // Every option installed, so that each page shows all its groups.
      auto& o = r.DeviceOptions;
      o.Cassette2 = o.Cassette3 = o.Cassette4 = o.LargeCapacityCabinet = o.DuplexUnit = o.Finisher = o.PunchUnit = 1;
    });
  const QString prefix = c.prefix;

  int pages = 0;
  OnEachPage(name, prefix, "document", [&](QWidget* page) {
    // Pages whose labels carry mnemonics still have them, from either text source.
    if (page->objectName().endsWith("PaperPage") || page->objectName() == "PageLayoutPage")
      EXPECT_GT(platform_testing::LabelsWithMnemonics(*page), 0) << (prefix + page->objectName()).toStdString();
    JudgePageDialogs(page, prefix);
    ++pages;
  });
  std::vector<BYTE> out(c.fax ? sizeof(driverrecord::fax::DriverDevmode) : sizeof(driverrecord::DriverDevmode));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            IDCANCEL);
  EXPECT_EQ(pages, c.documentPages);

  pages = 0;
  OnEachPage(name, prefix, "device", [&](QWidget* page) {
    if (page->objectName() == "AboutPage") ExpectIcon(page, prefix + "AboutPage");
    ++pages;
  });
  const platform::DriverFile module = Module(printer);
  EXPECT_FALSE(module.Bind<PFN_PrinterProperties>("PrinterProperties")(nullptr, printer));
  EXPECT_EQ(pages, 2);
}

// The printer build with its Other page and gray scale box, and once with the narrow Device
// Options template of a model without a duplex unit.
const SheetCase kSheets[] = {
    {false, true, "[UI]\r\nOther=1\r\nSlowSpeed=1\r\n", 6, "printer_"},
    {false, false, "[UI]\r\nOther=1\r\nSlowSpeed=1\r\n", 6, "printer_template_texts_"},
    {false, true, "[UI]\r\nControlRectOPDLG=0,0,0,0\r\nDuplexUnit=0\r\n", 5, "printer_no_duplex_unit_"},
    {true, true, "", 2, "fax_"},
    {true, false, "", 2, "fax_template_texts_"},
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, SheetPagesTest, ::testing::ValuesIn(kSheets), [](const auto& info) {
  const std::string prefix = info.param.prefix;
  return prefix.substr(0, prefix.size() - 1);
});

}  // namespace
