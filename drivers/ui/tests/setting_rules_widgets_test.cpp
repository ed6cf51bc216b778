// The setting rules on real widgets: tips with texts from the module's .lrc file, option check
// boxes, decimal edits typed into.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <fstream>

#include "lrc_testing/lrc_writer.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/test_application.h"
#include "driverrecord/settings.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_text.h"

#include <cstring>

namespace fs = std::filesystem;
using namespace qx71xpui;
using platform_testing::TestApplication;

namespace {

// Builds a real page whose child widgets carry their control ids as object names, "1301" for id
// 1301, because the functions under test find them that way. The OK button is the exception, named
// "IDOK".
class RuleWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = platform_testing::CurrentRoot() / "driver";
    fs::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed before the texts are opened
    // below. The 1100 characters of text 20002 exceed the 1023 that a tip keeps.
    std::ofstream(folder / "qx71xpui.lrc", std::ios::binary) << lrc_testing::SimpleFile({
        {.id = 20000, .text = u"Paper sources installed on the device."},
        {.id = 20002, .text = std::u16string(1100, u'w')},
        {.id = 20003, .text = u"Short tip."},
    });
    OpenUiTextSources(folder / "qx71xpui.so");
    group_ = new QGroupBox("Paper sources", &page_);
    group_->setObjectName("1301");
    group_->setGeometry(10, 10, 200, 100);
    long_ = new QCheckBox("&2nd Paper Cassette", group_);
    long_->setObjectName("1303");
    long_->setEnabled(false);
    short_ = new QCheckBox("&3rd Paper Cassette", group_);
    short_->setObjectName("1304");
    ok_ = new QPushButton("OK", &page_);
    ok_->setObjectName("IDOK");
    page_.show();
  }
  void TearDown() override { CloseUiTextSources(); }

  // Declared before the page: Qt needs the application object before the first widget, and members
  // are destroyed in reverse order, so the widgets go first.
  TestApplication<QApplication> program_;
  QWidget page_;
  QGroupBox* group_ = nullptr;
  QCheckBox* long_ = nullptr;
  QCheckBox* short_ = nullptr;
  QPushButton* ok_ = nullptr;
};

TEST_F(RuleWidgetsTest, ControlsGetTheirRowsTexts) {
  ASSERT_TRUE(AddControlTooltip(&page_, {1304, 20003}));
  EXPECT_EQ(short_->toolTip(), "Short tip.");
  EXPECT_EQ(short_->toolTipDuration(), kTooltipAutoPopMs);

  // A disabled control keeps its tip; a long text is cut to 1023 characters and wrapped at 300 pixels.
  ASSERT_TRUE(AddControlTooltip(&page_, {1303, 20002}));
  // Finding 1023 in a row but not 1024 pins the cut exactly. The test uses contains() because this
  // tip also holds the markup that sets its width.
  EXPECT_TRUE(long_->toolTip().contains(QString(1023, 'w')));
  EXPECT_FALSE(long_->toolTip().contains(QString(1024, 'w')));
  EXPECT_TRUE(long_->toolTip().contains("width=\"300\""));

  ASSERT_TRUE(AddControlTooltip(&page_, {1303, 20003}));  // a second tip replaces the first
  EXPECT_EQ(long_->toolTip(), "Short tip.");
  // Id 1 is the Windows value of IDOK, so it has to reach the button named "IDOK" and not look for
  // one named "1".
  ASSERT_TRUE(AddControlTooltip(&page_, {1, 20003}));
  EXPECT_EQ(ok_->toolTip(), "Short tip.");
  EXPECT_FALSE(AddControlTooltip(&page_, {1399, 20003}));
  EXPECT_FALSE(AddControlTooltip(nullptr, {1303, 20003}));
}

TEST_F(RuleWidgetsTest, AGroupBoxTipShowsOverItsTitleOnly) {
  ASSERT_TRUE(AddControlTooltip(&page_, {1301, 20000}));
  // sendEvent delivers synchronously, so the visibility can be read right after it. y = 40 lies in
  // the body of the 100 pixel high box, y = 3 in its title row.
  QHelpEvent inside(QEvent::ToolTip, QPoint(50, 40), group_->mapToGlobal(QPoint(50, 40)));
  QApplication::sendEvent(group_, &inside);
  EXPECT_FALSE(QToolTip::isVisible());
  QHelpEvent title(QEvent::ToolTip, QPoint(50, 3), group_->mapToGlobal(QPoint(50, 3)));
  QApplication::sendEvent(group_, &title);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Paper sources installed on the device.");
  QToolTip::hideText();
}

TEST_F(RuleWidgetsTest, OptionBoxesApplyTheirState) {
  driverrecord::PrinterData record{};
  record.DeviceOptions.TwoBinTray = 1;
  QCheckBox punch("P&unch Unit", &page_);
  punch.setObjectName("1315");
  QTest::mouseClick(&punch, Qt::LeftButton);
  ASSERT_TRUE(punch.isChecked());
  // The call is given no check state and takes it from the box named "1315", so the click has to
  // come first. Switching the punch unit on also sets the finisher and clears the two bin tray.
  ApplyOptionClick(&page_, kOptionPunchUnit, &record);
  EXPECT_EQ(record.DeviceOptions.PunchUnit, 1);
  EXPECT_EQ(record.DeviceOptions.Finisher, 1);
  EXPECT_EQ(record.DeviceOptions.TwoBinTray, 0);

  const auto before = record;
  ApplyOptionClick(&page_, kOptionCassette5, &record);  // no such box on the page
  EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
}

TEST_F(RuleWidgetsTest, DecimalEditsFilterWhatIsTyped) {
  QLineEdit edit(&page_);
  SetDecimalText(&edit, 2159, 1);
  EXPECT_EQ(edit.text(), "215.9");

  edit.clear();
  QTest::keyClicks(&edit, "12x");
  EXPECT_FALSE(CheckDecimalEdit(&edit));
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(edit.cursorPosition(), 2);
  QTest::keyClicks(&edit, ".55");
  EXPECT_TRUE(CheckDecimalEdit(&edit));
  INT value = 0;
  // Digits beyond the requested one decimal are dropped, not rounded: "12.55" gives 125, not 126.
  EXPECT_TRUE(ReadDecimalEdit(&edit, &value, 1));
  EXPECT_EQ(value, 125);
  EXPECT_EQ(edit.text(), "12.55");  // parsing keeps the text

  edit.setText("1a2");
  edit.setCursorPosition(3);
  // The letter is taken out of the middle, and the result is false even though "12" remains. The
  // cursor moves from 3 to 2 and so stays behind the last digit.
  EXPECT_FALSE(ReadDecimalEdit(&edit, &value, 1));
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(edit.cursorPosition(), 2);
}

}  // namespace
