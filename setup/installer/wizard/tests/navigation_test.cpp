// The application's page array, history and navigation, on the real pages in the real frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/back_to_top.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/layout_string.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/pages.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

namespace rollout {
namespace {

TEST(LayoutStringTest, FourNumbersBlanksAllowedExtraIgnoredMissingZero) {
  const struct {
    const char16_t* text;
    std::array<int, 4> values;
  } cases[] = {
      {u"61,75,225,25", {61, 75, 225, 25}},
      {u"387, 95, 366, 410", {387, 95, 366, 410}},
      {u"1,2,3,4,5", {1, 2, 3, 4}},
      {u"10,20", {10, 20, 0, 0}},
      {u"", {0, 0, 0, 0}},
      {u"0,0, 800,600", {0, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLayoutString(c.text), c.values) << platform::WideToUtf8(c.text);
  }
}

TEST(LayoutStringTest, MainWindowClippedToTheScreen) {
  EXPECT_EQ(MainWindowSize(u"0,0, 800,600", {1024, 768}).width, 800);
  const WindowSize small = MainWindowSize(u"0,0, 800,600", {640, 480});
  EXPECT_EQ(small.width, 640);
  EXPECT_EQ(small.height, 480);
}

TEST(IntStackTest, PopTakesTheNewestAndZeroWhenEmpty) {
  CIntStack stack;
  stack.Push(0);
  stack.Push(2);
  EXPECT_EQ(stack.Pop(), 2);
  EXPECT_EQ(stack.Pop(), 0);
  EXPECT_EQ(stack.Pop(), 0);
}

TEST(PagesTest, EveryIndexHasItsClassAndNoneOutside) {
  const struct {
    int index;
    const char* name;
    int templateId;
  } cases[] = {{0, "CFormSelectMenu", 202},
               {1, "CFormAcceptLicense", 205},
               {7, "CFormNowInstalling", 207},
               {22, "CFormLocalSetInstallationFolder", 228},
               {35, "CFormLocalMakeShortCut", 245}};
  for (const auto& c : cases) {
    const auto page = CreatePage(c.index);
    ASSERT_NE(page, nullptr) << c.index;
    EXPECT_EQ(page->objectName(), c.name);
    EXPECT_EQ(page->TemplateId(), c.templateId);
  }
  EXPECT_EQ(CreatePage(-1), nullptr);
  EXPECT_EQ(CreatePage(kPageCount), nullptr);
}

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
    ASSERT_TRUE(app_.InitInstance(maker_));
  }
  QWidget* Shown() const { return app_.GetMainFrame()->GetActiveView(); }

  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
};

TEST_F(NavigationTest, StartsOnTheTopMenuAndBuildsEveryPageOnLeavingIt) {
  EXPECT_EQ(app_.PageCount(), 1u);
  EXPECT_EQ(app_.CurrentIndex(), 0);
  EXPECT_EQ(app_.History().Items(), std::deque<int>{0});
  EXPECT_EQ(app_.GetMainFrame()->size(), QSize(800, 600));
  EXPECT_TRUE(app_.GetMainFrame()->windowFlags() & Qt::FramelessWindowHint);
  app_.GetMainFrame()->show();
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_top_menu");

  app_.GoToPage(kPageAcceptLicense);
  EXPECT_EQ(app_.PageCount(), static_cast<std::size_t>(kPageCount));
  EXPECT_EQ(Shown()->objectName(), "CFormAcceptLicense");
  EXPECT_TRUE(Shown()->isVisible());
  EXPECT_FALSE(app_.Page(kPageSelectMenu)->isVisible());
  EXPECT_EQ(Shown()->geometry(), app_.GetMainFrame()->rect());
}

TEST_F(NavigationTest, BackReturnsToThePageShownBeforeHoweverItWasReached) {
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageSelectConnection);
  app_.SwitchView(kPageSelectInstallation);  // reached without the history
  app_.GoToPage(kPageNetworkInputIP);
  app_.Back();
  EXPECT_EQ(Shown()->objectName(), "CFormSelectInstallation");
  app_.Back();
  EXPECT_EQ(Shown()->objectName(), "CFormAcceptLicense");
  app_.Back();
  EXPECT_EQ(Shown()->objectName(), "CFormSelectMenu");
  EXPECT_EQ(app_.CurrentIndex(), 0);
}

TEST_F(NavigationTest, GoingBackToTheMenuKeepsThePagesAndTheirState) {
  app_.GoToPage(kPageAcceptLicense);
  const QWidget* licence = app_.Page(kPageAcceptLicense);
  app_.GoToPage(kPageSelectMenu);  // "I disagree"
  app_.GoToPage(kPageAcceptLicense);
  EXPECT_EQ(app_.Page(kPageAcceptLicense), licence);
}

TEST_F(NavigationTest, BackToTopDropsThePagesAndKeepsTheHistory) {
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageSelectConnection);
  app_.BackToTop();
  EXPECT_TRUE(app_.ReturnedToTop());
  EXPECT_EQ(app_.PageCount(), 1u);
  EXPECT_EQ(Shown()->objectName(), "CFormSelectMenu");
  EXPECT_EQ(app_.History().Items(), (std::deque<int>{0, 0, 1, 2}));
  app_.GoToPage(kPageAcceptLicense);
  EXPECT_EQ(app_.PageCount(), static_cast<std::size_t>(kPageCount));
  EXPECT_EQ(Shown()->objectName(), "CFormAcceptLicense");
}

// The button is on a page that Back to Top drops: the click is handled before the page goes.
TEST_F(NavigationTest, TheBackToTopButtonDropsItsOwnPageAfterTheClick) {
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageNowInstalling);
  CInstallerMiddleButton* button = AddBackToTopButton(*app_.Page(kPageNowInstalling));
  ASSERT_EQ(button->objectName(), "5113");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return app_.PageCount() == 1; }, 5000));
  EXPECT_TRUE(app_.ReturnedToTop());
  EXPECT_EQ(Shown()->objectName(), "CFormSelectMenu");
  EXPECT_EQ(app_.History().Items(), (std::deque<int>{0, 0, 1, 7}));
}

TEST_F(NavigationTest, AnIndexOutsideThePagesChangesNothing) {
  app_.GoToPage(kPageAcceptLicense);
  EXPECT_EQ(app_.SwitchView(kPageCount), nullptr);
  EXPECT_EQ(app_.SwitchView(-1), nullptr);
  EXPECT_EQ(app_.CurrentIndex(), kPageAcceptLicense);
  EXPECT_EQ(Shown()->objectName(), "CFormAcceptLicense");
}

TEST_F(NavigationTest, TheFrameIsClippedToASmallScreenAroundItsCentre) {
  SetScreenSizeForTesting([] { return QSize(640, 480); });
  const QPoint corner = app_.GetMainFrame()->pos();
  app_.SizeMainWindow();
  SetScreenSizeForTesting(nullptr);
  EXPECT_EQ(app_.GetMainFrame()->geometry(), QRect(corner + QPoint(80, 60), QSize(640, 480)));
}

}  // namespace
}  // namespace rollout
