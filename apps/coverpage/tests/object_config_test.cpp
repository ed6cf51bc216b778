/*
 * Checks how settings from the configuration pages reach the selected drawing objects. The view
 * tests add objects to the document of a real main frame, select them and fill an
 * ObjectConfigResults, either by hand or through a page's OnOK. ApplyObjectConfig then carries the
 * results to the selection. The selection sits in the shared Editor() state rather than in the
 * frame, so the fixture has to empty it between tests.
 */
#include "leafwright/object_config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "leafwright/draw_view.h"
#include "leafwright/main_frame.h"
#include "platform/message_box.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

TEST(ObjectConfigTest, LineWeightsRoundToPenWidths) {
  // A half goes down: 1.5 gives 1, while 1.75 gives 2. A weight that would round to nothing, such
  // as 0.25, is held at 1.
  const std::pair<float, int> cases[] = {{0.25f, 1}, {0.5f, 1},  {0.75f, 1}, {1.0f, 1},
                                         {1.5f, 1},  {1.75f, 2}, {2.25f, 2}, {10.0f, 10}};
  for (const auto& [weight, width] : cases) EXPECT_EQ(PenWidthOfWeight(weight), width) << weight;
}

class ObjectConfigViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Every message box is answered with No, so none waits for a user. The earlier hook is kept
    // for TearDown.
    previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDNO; });
    frame = std::make_unique<CMainFrame>();
  }
  void TearDown() override {
    // The selected objects belong to the frame's document, so the selection is emptied before the
    // frame goes. The hook is put back last, so a box raised while the frame closes still gets its
    // answer.
    Editor().SelectionList.clear();
    frame.reset();
    platform::SetMessageBoxHook(previousHook);
  }
  // The box is 200 units wide and 20 high, too small for its text. The document takes ownership,
  // and tests keep the returned references across later calls.
  CDrawObj& Add(int fieldKind = 0) {
    auto object = std::make_unique<CDrawRect>(DocRect{-100, 100, 100, 80}, CDrawRect::kRectangle);
    object->fieldKind = fieldKind;
    object->textBoxFlag = fieldKind == 0 ? 1 : 0;
    object->text = "A long field text that needs room";
    return frame->Document().AddObject(std::move(object));
  }
  std::unique_ptr<CMainFrame> frame;
  platform::MessageBoxHook previousHook;
};

TEST_F(ObjectConfigViewTest, AWeightOfAQuarterPointGivesEverySelectedObjectPenWidthOne) {
  CDrawObj& a = Add();
  CDrawObj& b = Add();
  frame->View().AddToSelection(&a, false);
  frame->View().AddToSelection(&b, true);
  ObjectConfigResults results;
  results.colours = {.visited = true, .fillName = "Auto", .lineName = "Black", .lineStyle = 1, .lineWeight = 0.25f};
  ApplyObjectConfig(frame->View(), results);
  for (const CDrawObj* object : {&a, &b}) {
    EXPECT_EQ(object->pen.widthX, 1);
    EXPECT_EQ(object->penFlag, 1);
    EXPECT_FLOAT_EQ(object->lineWeight, 0.25f);
  }
  EXPECT_FALSE(results.colours.visited);
  EXPECT_EQ(Editor().UndoAvailable, 1);
}

TEST_F(ObjectConfigViewTest, TheConfigPageCountsStepsFromTheObjectsPlace) {
  std::vector<CDrawObj*> objects;
  for (int i = 0; i < 5; ++i) objects.push_back(&Add());
  frame->View().AddToSelection(objects[2], false);
  ObjectConfigResults results;
  CConfigSetup page(frame->View(), results.config);
  // The selected object has index 2 of five, so its place counted from 1 is 3 from either end.
  EXPECT_EQ(page.ForwardCount().text(), "3");
  EXPECT_EQ(page.BackwardCount().text(), "3");
  EXPECT_FALSE(page.BackwardCount().isEnabled());
  page.ForwardCount().setText("1");
  page.OnOK();
  // The steps are the shown place less the typed one, 3 - 1 = 2, which takes the object from index
  // 2 to 4.
  EXPECT_EQ(results.config.forwardSteps, 2);
  EXPECT_EQ(results.config.orderAction, 2);
  ApplyObjectConfig(frame->View(), results);
  EXPECT_EQ(frame->Document().IndexOf(objects[2]), 4u);  // moved two forward
  EXPECT_TRUE(platform_testing::MnemonicFaults(page).empty());
  EXPECT_TRUE(platform_testing::CutTextFaults(page).empty());
  platform_testing::SaveScreenshot(page, "leafwright_config_page");
}

TEST_F(ObjectConfigViewTest, AFieldDisablesTheOrderButKeepsTheAlignment) {
  CDrawObj& field = Add(5);
  // A second object gives the field something to be ordered against, so being alone cannot be what
  // disables the order.
  Add();
  frame->View().AddToSelection(&field, false);
  ObjectConfigResults results;
  CConfigSetup page(frame->View(), results.config);
  EXPECT_FALSE(page.Choice(0).isEnabled());
  EXPECT_FALSE(page.ForwardCount().isEnabled());
  EXPECT_TRUE(page.Alignment().isEnabled());
}

TEST_F(ObjectConfigViewTest, ARateChangeSetsTheHeightAndGrowsTheBoxToItsText) {
  CDrawObj& field = Add(5);
  // The two rates differ so that swapped boxes would show.
  field.verticalMagnification = 3;
  field.horizontalMagnification = 1;
  frame->View().AddToSelection(&field, false);
  ObjectConfigResults results;
  CRateDlg page(results.rate);
  EXPECT_EQ(page.Vertical().currentText(), "3");
  EXPECT_EQ(page.Horizontal().currentText(), "1");
  EXPECT_TRUE(platform_testing::MnemonicFaults(page).empty());
  platform_testing::SaveScreenshot(page, "leafwright_rate_page");
  // The list starts at 1, so index 3 selects a rate of 4.
  page.Horizontal().setCurrentIndex(3);
  page.OnOK();
  const int width = field.position.right - field.position.left;
  ApplyObjectConfig(frame->View(), results);
  EXPECT_EQ(field.horizontalMagnification, 4);
  // The height follows the horizontal rate: 27 * 4 = 108, where the vertical rate of 3 would give
  // 81. The box was 20 high and must now hold those 108 units.
  EXPECT_EQ(field.font.height, -27 * 4);
  EXPECT_GT(field.position.right - field.position.left, width);
  EXPECT_GE(field.position.top - field.position.bottom, 108);
}

}  // namespace
}  // namespace leafwright
