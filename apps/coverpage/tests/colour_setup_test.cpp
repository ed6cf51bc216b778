/*
 * Drives the colour and line page, the property sheet around it and the pattern combo box through
 * their real widgets. The page tests first put objects into a frame's document and select them,
 * then build the page, which is handed only a result to fill and takes the objects from the shared
 * selection. They work the controls, call OnOK or accept the sheet, and read the result or the
 * changed objects. The combo box tests need no frame and check drawing and lookups directly.
 */
#include "leafwright/colour_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "leafwright/colour_names.h"
#include "leafwright/colour_pattern_combo.h"
#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/main_frame.h"
#include "leafwright/menu_texts.h"
#include "platform/message_box.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

class ColourSetupTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Message boxes are answered with No at once, since a real one would wait for a user and block
    // the test.
    previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDNO; });
    frame = std::make_unique<CMainFrame>();
  }
  void TearDown() override {
    // The selection holds pointers to objects the document owns and outlives the frame, so it is
    // emptied before the frame goes. The hook is put back last, so that it still answers while the
    // frame is torn down.
    Editor().SelectionList.clear();
    frame.reset();
    platform::SetMessageBoxHook(previousHook);
  }
  // Ownership passes to the document; the returned reference is good only while the frame and the
  // object in it live.
  CDrawObj& Add(std::unique_ptr<CDrawObj> object, bool extend = false) {
    CDrawObj& added = frame->Document().AddObject(std::move(object));
    frame->View().AddToSelection(&added, extend);
    return added;
  }
  CDrawObj& AddRect(int fieldKind = 0, bool extend = false) {
    auto object = std::make_unique<CDrawRect>(DocRect{-100, 100, 100, 80});
    object->fieldKind = fieldKind;
    return Add(std::move(object), extend);
  }
  // Controls carry their numeric id as object name. A missing one throws with its id, which ends
  // the test with a clear message instead of a null access.
  template <typename T>
  static T& Control(QWidget& page, int id) {
    T* control = page.findChild<T*>(QString::number(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
  }
  std::unique_ptr<CMainFrame> frame;
  platform::MessageBoxHook previousHook;
};

TEST_F(ColourSetupTest, APictureAloneDisablesEveryControl) {
  Add(std::make_unique<CDrawImage>(DocRect{-100, 100, 100, -100}));
  ColourPageResult result;
  CColorSetup page(result);
  for (int id : {1000, 1016, 1003, 1005, 1022, 1023}) EXPECT_FALSE(Control<QWidget>(page, id).isEnabled()) << id;
  EXPECT_EQ(Control<QLabel>(page, 1048).text(), "Color:");  // mnemonic dropped while disabled
  EXPECT_TRUE(result.visited);
}

TEST_F(ColourSetupTest, AFieldKeepsItsLineButNotItsFill) {
  AddRect(5);
  ColourPageResult result;
  CColorSetup page(result);
  EXPECT_FALSE(Control<QWidget>(page, 1000).isEnabled());
  EXPECT_FALSE(Control<QWidget>(page, 1016).isEnabled());
  EXPECT_TRUE(Control<QWidget>(page, 1005).isEnabled());
  // A text box's "Auto" line colour carries its own pen colour, first in the list.
  EXPECT_EQ(page.LineColour().itemText(0), "Auto");
  EXPECT_EQ(page.LineColour().count(), 3);
  page.show();
  page.activateWindow();
  // Qt reports a focus widget only while a window of the program is active, so the test waits for
  // that, then lets queued events run before it looks.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  QTest::qWait(1);
  EXPECT_EQ(QApplication::focusWidget(), &page.LineColour());
}

TEST_F(ColourSetupTest, TheObjectsStateIsShown) {
  CDrawObj& object = AddRect();
  object.pen = {kPenSolid, 3, 3, 0};
  // One step of the spin box is a quarter of a unit of weight: 2.5 shows as 10, 3 gives 0.75, and
  // 4.5 gives 18.
  object.lineWeight = 2.5f;
  object.fillColourName = AnsiText(u"格子");  // stored under its Japanese name
  object.brush = {2, 0, 4};
  ColourPageResult result;
  CColorSetup page(result);
  EXPECT_EQ(page.Fill().currentText(), "Grid");
  EXPECT_EQ(page.Style().currentIndex(), 1);
  EXPECT_EQ(page.Spin().value(), 10);
  EXPECT_EQ(page.Weight().text(), "2.50");
  page.Spin().setValue(3);
  EXPECT_EQ(page.Weight().text(), "0.75");
  page.Weight().clear();
  // The weight is typed as key events, because changing the text from code does not send the line
  // edit's textEdited signal.
  QTest::keyClicks(&page.Weight(), "4.5");
  EXPECT_EQ(page.Spin().value(), 18);
  page.OnOK();
  EXPECT_FLOAT_EQ(result.lineWeight, 4.5f);
  EXPECT_EQ(result.brushStyle, 2u);
  EXPECT_EQ(result.hatch, 4);
  EXPECT_EQ(result.fillColour, 0u);
}

TEST_F(ColourSetupTest, ADashedStyleGivesWeightOneAndNoFillGivesNoBrush) {
  AddRect();
  ColourPageResult result;
  CColorSetup page(result);
  page.Weight().setText("7");
  QTest::keyClicks(&page.Weight(), "");
  page.Style().setCurrentIndex(2);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself. The same holds for the fill below.
  Q_EMIT page.Style().activated(2);  // "Dot Line"
  EXPECT_FALSE(page.Weight().isEnabled());
  EXPECT_TRUE(page.LineColour().isEnabled());
  page.Fill().setCurrentIndex(0);
  Q_EMIT page.Fill().activated(0);  // "No Fill"
  EXPECT_FALSE(page.Semitransparent().isEnabled());
  page.OnOK();
  // The 7 entered above gives way to 1 once the style is dotted. Semitransparent is still reported
  // as 1 although its box is disabled by then.
  EXPECT_FLOAT_EQ(result.lineWeight, 1.0f);
  EXPECT_EQ(result.lineStyle, 2);
  EXPECT_EQ(result.semitransparent, 1);
  EXPECT_EQ(result.brushFlag, 0);
  EXPECT_EQ(result.fillName, "No Fill");
}

TEST_F(ColourSetupTest, TheSheetAppliesTheChosenLineToEverySelectedObject) {
  CDrawObj& a = AddRect();
  CDrawObj& b = AddRect(0, true);
  ObjectConfigResults results;
  CPropertyHelp sheet(frame->View(), results);
  CColorSetup& page = sheet.Colours();
  page.Style().setCurrentIndex(0);
  Q_EMIT page.Style().activated(0);  // "No Line"
  EXPECT_FALSE(page.LineColour().isEnabled());
  EXPECT_FALSE(page.Spin().isEnabled());
  // A tab widget shows only its current page, so the colour page is brought to the front before
  // the text checks and the screenshot.
  sheet.findChild<QTabWidget*>()->setCurrentWidget(&page);
  EXPECT_EQ(platform_testing::MnemonicFaults(sheet), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(sheet), std::vector<std::string>{});
  platform_testing::SaveScreenshot(page, "leafwright_colours_page");
  sheet.accept();
  // Accepting the sheet only fills the results; this call carries them over to the selected
  // objects, both of which must lose their line.
  ApplyObjectConfig(frame->View(), results);
  for (const CDrawObj* object : {&a, &b}) {
    EXPECT_EQ(object->penFlag, 0);
    EXPECT_EQ(object->pen.widthX, 0);
  }
}

// Each sketch's lines, at the points the pattern's rule gives in a 40 x 16 item.
TEST(ColourPatternComboTest, PatternSketchesFollowTheirRules) {
  CColorPatternCombo combo;
  for (int id = 62525; id <= 62530; ++id) combo.InsertLast(QString::fromStdU16String(LocalizedText(id)), 0xFFFFFF);
  const QRect item(0, 0, 40, 16);
  // The sketch's box inside the item. Whole-number division puts the grid's tested line at x = (10
  // + 4) / 3 = 4, the vertical one at x = 22 / 3 = 7 and the horizontal one at y = 28 / 3 = 9.
  const int l = 2, t = 2, r = 10, b = 13;
  struct Case {
    const char* name;
    QPoint inked;
    QPoint clear;
  } cases[] = {
      {"Grid", {(r + 2 * l) / 3, 7}, {5, 7}},
      {"Vertical", {(l + 2 * r) / 3, 7}, {5, (b + 2 * t) / 3}},
      {"Horizontal", {5, (t + 2 * b) / 3}, {(r + 2 * l) / 3, 7}},
      {"Upward Diagonal", {(r + 3 * l) / 4, b}, {3, 3}},
  };
  for (const Case& c : cases) {
    // A new QImage has undefined pixels, so the white check also shows that DrawItem paints its
    // own background.
    QImage image(item.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    combo.DrawItem(painter, item, combo.findText(c.name), false, false);
    painter.end();
    EXPECT_EQ(image.pixel(c.inked), qRgb(0, 0, 0)) << c.name;
    EXPECT_EQ(image.pixel(c.clear), qRgb(255, 255, 255)) << c.name;
  }
}

TEST(ColourPatternComboTest, LookupsAndRemovals) {
  CColorPatternCombo combo;
  combo.InsertLast("Black", 0x123456);  // a second item of that name
  combo.SelectName("black");
  // The combo box starts with three items, so index 3 is the one just added: among equal names the
  // later one is selected, whatever the case of its letters.
  EXPECT_EQ(combo.currentIndex(), 3);
  combo.SelectColour(0);
  EXPECT_EQ(combo.SelectedName(), "Black");
  // Removal by name takes the earlier "Black": the added item with 0x123456 is still there to be
  // removed by colour two lines on.
  EXPECT_TRUE(combo.RemoveName("BLACK"));
  EXPECT_EQ(combo.itemData(1).toUInt(), 0xFFFFFFu);
  EXPECT_TRUE(combo.RemoveColour(0x123456));
  EXPECT_FALSE(combo.RemoveColour(0x123456));
  EXPECT_EQ(combo.InsertFirst("Red", 0xFF), 0);
  combo.setCurrentIndex(-1);
  // With nothing selected the colour is 0, the same as black; only the empty name tells the two
  // apart.
  EXPECT_EQ(combo.SelectedColour(), 0u);
  EXPECT_TRUE(combo.SelectedName().isEmpty());
}

}  // namespace
}  // namespace leafwright
