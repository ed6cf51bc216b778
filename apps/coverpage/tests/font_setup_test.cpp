/*
 * Checks the font page of the object properties sheet against a real main frame. The page reads
 * the current selection and the default font when it is built, and writes the user's choices into
 * a result record when it is accepted; ApplyObjectConfig then carries that record over to the
 * selected objects. Selection, default font and screen resolution live in the shared Editor()
 * state, so tests set them before building a page.
 */
#include "leafwright/font_setup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <cstring>
#include <gtest/gtest.h>

#include "leafwright/colour_names.h"
#include "leafwright/colour_pattern_combo.h"
#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/font_lists.h"
#include "leafwright/main_frame.h"
#include "platform/message_box.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

// Collects message texts instead of showing boxes, which would block the test, and answers each
// with OK.
class FontSetupTest : public ::testing::Test {
 public:
  void SetUp() override {
    previousHook = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return IDOK;
    });
    frame = std::make_unique<CMainFrame>();
    CFontNameCombo names;
    names.FillFontList(1);
    // At least two entries are required; the last one is then used as a face name that the page's
    // own list is sure to contain.
    ASSERT_GT(names.count(), 1);
    face = names.itemText(names.count() - 1).toStdString();
  }
  void TearDown() override {
    // The selection points at objects owned by the frame's document, so it is emptied before the
    // frame destroys them.
    Editor().SelectionList.clear();
    frame.reset();
    platform::SetMessageBoxHook(previousHook);
  }
  // Adds a bold, underlined 12 point object and selects it; extend keeps the earlier selection.
  // The height is 12 * 96 / 72 = 16, negative as for a character height. The colour name is
  // Japanese for black, and the page has to show it as "Black".
  CDrawObj& AddText(bool extend = false, int textBoxFlag = 1) {
    auto object = std::make_unique<CDrawRect>(DocRect{-100, 100, 100, 80});
    object->textBoxFlag = textBoxFlag;
    std::strncpy(object->font.faceName, face.c_str(), 31);
    object->font.height = -16;  // 12 points at 96 pixels an inch
    object->font.weight = 700;
    object->font.underline = 1;
    object->textColour = 0;
    object->fontColourName = AnsiText(u"黒");
    CDrawObj& added = frame->Document().AddObject(std::move(object));
    frame->View().AddToSelection(&added, extend);
    return added;
  }
  std::unique_ptr<CMainFrame> frame;
  platform::MessageBoxHook previousHook;
  std::vector<std::u16string> messages;
  std::string face;
};

// Style 2 is bold and 1 is italic, so the choice clears the weight and sets the italic flag. 24
// points become 24 * 96 / 72 = 32. The underline was not touched and must survive.
TEST_F(FontSetupTest, ASingleObjectsFontIsShownAndTheSheetAppliesTheChoice) {
  Editor().ScreenDpi = 96;
  CDrawObj& object = AddText();
  ObjectConfigResults results;
  CPropertyHelp sheet(frame->View(), results);
  ASSERT_NE(sheet.Font(), nullptr);
  CFontSetup& page = *sheet.Font();
  EXPECT_EQ(page.Name().currentText().toStdString(), face);
  EXPECT_EQ(page.Style().currentIndex(), 2);  // bold
  EXPECT_EQ(page.Size().currentText(), "12");
  EXPECT_EQ(page.Colour().SelectedName(), "Black");
  EXPECT_TRUE(page.Underline().isChecked());
  EXPECT_FALSE(page.StrikeOut().isChecked());

  page.Style().setCurrentIndex(1);
  page.Size().setEditText("24");
  page.StrikeOut().setChecked(true);
  page.Colour().SelectName("White");
  sheet.accept();
  // Accepting only fills the results. This call changes the object and clears the visited mark, so
  // the same choice is not applied a second time.
  ApplyObjectConfig(frame->View(), results);
  EXPECT_EQ(object.font.height, -32);
  EXPECT_EQ(object.font.weight, 0);
  EXPECT_EQ(object.font.italic, 1);
  EXPECT_EQ(object.font.strikeOut, 1);
  EXPECT_EQ(object.font.underline, 1);
  EXPECT_EQ(std::string(object.font.faceName), face);
  EXPECT_EQ(object.textColour, 0xFFFFFFu);
  EXPECT_EQ(object.fontColourName, "White");
  EXPECT_FALSE(results.font.visited);
}

// With several objects the page ignores their own fonts: both are underlined at 12 points, yet it
// shows the default's 15 points and no underline.
TEST_F(FontSetupTest, SeveralObjectsShowTheDefaultFontWithoutUnderline) {
  Editor().ScreenDpi = 96;
  AddText();
  AddText(true);
  FontRecord& defaults = Editor().DefaultObjectFont;
  const FontRecord saved = defaults;
  defaults.height = -20;  // 15 points
  FontPageResult result;
  CFontSetup page(result);
  // The default font is shared state and is read while the page is being built, so it can be put
  // back straight away.
  defaults = saved;
  EXPECT_EQ(page.Size().currentText(), "15");
  EXPECT_FALSE(page.Underline().isChecked());
  EXPECT_EQ(page.Colour().SelectedName(), "Auto");
  EXPECT_EQ(platform_testing::MnemonicFaults(page), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(page), std::vector<std::string>{});
  platform_testing::SaveScreenshot(page, "leafwright_font_page");
}

// 0.5 points is 10 twips, under the minimum of 20. The message appears, the box returns to "12",
// and the result keeps the object's height of -16.
TEST_F(FontSetupTest, ARefusedSizePutsTheLastAcceptedOneBack) {
  Editor().ScreenDpi = 96;
  CDrawObj& object = AddText();
  FontPageResult result;
  CFontSetup page(result);
  page.Size().setEditText("0.5");
  page.OnOK();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"The number must be between 1 and 1638.");
  EXPECT_EQ(page.Size().currentText(), "12");
  EXPECT_EQ(result.font.height, object.font.height);
}

// A text box flag of 0 marks an object without text, so the controls are disabled although the
// page itself is still built.
TEST_F(FontSetupTest, AShapeWithoutTextDisablesThePage) {
  AddText(false, 0);
  FontPageResult result;
  CFontSetup page(result);
  for (QWidget* w : {static_cast<QWidget*>(&page.Name()), static_cast<QWidget*>(&page.Size()),
                     static_cast<QWidget*>(&page.Underline())})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_EQ(page.findChild<QLabel*>("32821")->text(), "Font:");
}

}  // namespace
}  // namespace leafwright
