// The application's page array, history and navigation, on the real pages in the real frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"

#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/back_to_top.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/layout_string.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/pages.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

// Runs the application on a written setting.ini and follows which page its frame shows. GoToPage
// puts the page it leaves on the history and Back returns to the newest entry, while SwitchView
// changes the view without touching the history. At the start only the top menu exists; leaving it
// builds the other pages, and BackToTop drops them again. The key tests also answer the message
// boxes themselves, to see what Enter and Esc do on a page. Layout strings, the stack and the page
// table are tested without a running application.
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
  // Each side is clipped on its own to the screen, so 800 by 600 becomes 640 by 480 here, while
  // the larger screen above leaves the width at 800.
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
  // An empty stack gives the same 0 as the entry popped just before, so a caller cannot tell them
  // apart. As a page index 0 is the top menu.
  EXPECT_EQ(stack.Pop(), 0);
}

TEST(PagesTest, EveryIndexHasItsClassAndNoneOutside) {
  // A sample of the table. A page's object name is its class name, by which the navigation tests
  // recognise the page shown.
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
  // Indices run from 0 to kPageCount - 1, so the count itself is the first one outside.
  EXPECT_EQ(CreatePage(kPageCount), nullptr);
}

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
    ASSERT_TRUE(app_.InitInstance(maker_));
  }
  // Asks the frame and not the application's index, so the tests see what is really on display.
  QWidget* Shown() const { return app_.GetMainFrame()->GetActiveView(); }

  // InitInstance is given the maker, so it is declared before the application and outlives it.
  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
};

TEST_F(NavigationTest, StartsOnTheTopMenuAndBuildsEveryPageOnLeavingIt) {
  EXPECT_EQ(app_.PageCount(), 1u);
  EXPECT_EQ(app_.CurrentIndex(), 0);
  // The history holds the menu before any move, so the first GoToPage adds a second 0.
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
  // The history is now 0, 0, 1 and the installation page. SwitchView did not store the connection
  // page it left, so going back passes it by.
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
  // The same object is shown again, so its controls keep their state. Going to the menu with
  // GoToPage drops nothing, unlike BackToTop.
  EXPECT_EQ(app_.Page(kPageAcceptLicense), licence);
}

TEST_F(NavigationTest, BackToTopDropsThePagesAndKeepsTheHistory) {
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageSelectConnection);
  app_.BackToTop();
  EXPECT_TRUE(app_.ReturnedToTop());
  EXPECT_EQ(app_.PageCount(), 1u);
  EXPECT_EQ(Shown()->objectName(), "CFormSelectMenu");
  // The first 0 is there from the start; 0, 1 and 2 are the pages left, the last of them by
  // BackToTop itself.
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
  // The pages need not be gone when the click returns. Waiting runs the event loop, in which they
  // are dropped.
  EXPECT_TRUE(QTest::qWaitFor([&] { return app_.PageCount() == 1; }, 5000));
  EXPECT_TRUE(app_.ReturnedToTop());
  EXPECT_EQ(Shown()->objectName(), "CFormSelectMenu");
  EXPECT_EQ(app_.History().Items(), (std::deque<int>{0, 0, 1, 7}));
}

// Every button of the page records its press instead of running its command.
void RecordPresses(QWidget& page, const std::shared_ptr<std::vector<std::string>>& pressed) {
  for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
    // Null for receiver and slot removes every connection of this signal, so the page's own
    // command no longer runs. It also removes an earlier recorder, so a page can be recorded again
    // with a new list.
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    // The lambda shares ownership of the list because the button outlives the loop pass that made
    // it. With the button as context the connection ends when the button is deleted.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [pressed, button] { pressed->push_back(button->objectName().toStdString()); });
  }
}

class KeysTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    // Answering No lets a test press Esc on page after page without ending the application, and
    // the text is kept to show that the question was asked.
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request.text);
      return IDNO;
    });
    app_.GetMainFrame()->show();
    app_.GetMainFrame()->activateWindow();
    // Press needs a focus widget, and Qt has one only while a window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_.GetMainFrame()));
  }
  // The hook captures this fixture, so it must not stay installed after the test.
  void TearDown() override { platform::SetMessageBoxHook(previousHook_); }

  // The key pressed where the user's key goes: the focus the page took when it showed.
  void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }

  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> asked_;
};

// IDOK and IDCANCEL are the Enter and Esc keys of every page: Enter presses the button of the
// page's IDOK command (none on the installing, machine settings, USB and manual pages), Esc asks
// before quitting.
TEST_F(KeysTest, EnterAndEscAreTheOkAndCancelOfEveryPage) {
  // Page index to the number of the button that Enter presses. The pages without one, 7, 14, 25
  // and 29, have no entry, and nothing may be pressed there.
  const std::map<int, std::string> ok = {
      {0, "5001"},  {1, "5023"},  {2, "5021"},  {3, "5021"},  {4, "5021"},  {5, "5027"},  {6, "5005"},  {8, "5002"},
      {9, "5021"},  {10, "5021"}, {11, "5021"}, {12, "5021"}, {13, "5021"}, {15, "5021"}, {16, "5030"}, {17, "5021"},
      {18, "5021"}, {19, "5021"}, {20, "5030"}, {21, "5021"}, {22, "5021"}, {23, "5027"}, {24, "5005"}, {26, "5005"},
      {27, "5005"}, {28, "5005"}, {30, "5021"}, {31, "5021"}, {32, "5021"}, {33, "5021"}, {34, "5021"}, {35, "5021"}};
  // Leaving the menu builds the pages that the loop below switches to.
  app_.GoToPage(kPageAcceptLicense);
  for (int index = 0; index < kPageCount; ++index) {
    // The installing page starts its work when shown; the post-install page ends the installer.
    if (index == kPageNowInstalling || index == 8) continue;
    SCOPED_TRACE(index);
    app_.SwitchView(index);
    QWidget& page = *app_.Page(index);
    ASSERT_TRUE(page.isVisible());
    const auto pressed = std::make_shared<std::vector<std::string>>();
    // This must come before the key: otherwise Enter would run the button's command and could move
    // to another page.
    RecordPresses(page, pressed);
    const auto found = ok.find(index);
    if (found != ok.end()) {
      // Pressable whatever the test's medium offers.
      QWidget* button = page.findChild<QWidget*>(QString::fromStdString(found->second));
      ASSERT_NE(button, nullptr);
      button->show();
      button->setEnabled(true);
    }
    Press(Qt::Key_Return);
    EXPECT_EQ(*pressed, found != ok.end() ? std::vector<std::string>{found->second} : std::vector<std::string>{});
    asked_.clear();
    // Esc on the top menu ends the installer at once, which would stop the loop at its first page;
    // a test of its own covers it.
    if (index != 0) {
      Press(Qt::Key_Escape);
      EXPECT_EQ(asked_, std::vector<std::u16string>{u"Are you sure you want to cancel the installation?"});
      // After the answer No the page stays and the application still holds its lock.
      EXPECT_EQ(app_.CurrentIndex(), index);
      EXPECT_TRUE(app_.HoldsInstanceLock());
    }
  }

  // Typing into a control keeps Enter for the page.
  for (const auto& [index, control] : std::map<int, const char*>{{1, "5071"}, {10, "5042"}, {11, "5061"}}) {
    SCOPED_TRACE(index);
    app_.SwitchView(index);
    const auto pressed = std::make_shared<std::vector<std::string>>();
    RecordPresses(*app_.Page(index), pressed);
    QWidget* edit = app_.Page(index)->findChild<QWidget*>(control);
    ASSERT_NE(edit, nullptr);
    // The page would otherwise choose the focus itself, and the key would not pass through this
    // control.
    edit->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(*pressed, std::vector<std::string>{ok.at(index)});
  }

  // A hidden or disabled IDOK button is not pressed by Enter either.
  app_.SwitchView(kPageSelectConnection);
  const auto pressed = std::make_shared<std::vector<std::string>>();
  RecordPresses(*app_.Page(kPageSelectConnection), pressed);
  // Each state is tried alone: first disabled but visible, then enabled again but hidden.
  app_.Page(kPageSelectConnection)->Control(5021)->setEnabled(false);
  Press(Qt::Key_Return);
  app_.Page(kPageSelectConnection)->Control(5021)->setEnabled(true);
  app_.Page(kPageSelectConnection)->Control(5021)->hide();
  Press(Qt::Key_Return);
  EXPECT_EQ(*pressed, std::vector<std::string>{});

  // The post-install page ends the installer at Esc without a question.
  app_.SwitchView(8);
  asked_.clear();
  Press(Qt::Key_Escape);
  EXPECT_EQ(asked_, std::vector<std::u16string>{});
  // The lock given up is the sign that the installer has ended, so this step comes last in the
  // test.
  EXPECT_FALSE(app_.HoldsInstanceLock());
}

TEST_F(KeysTest, EscOnTheTopMenuEndsTheInstallerWithoutAQuestion) {
  Press(Qt::Key_Escape);
  EXPECT_EQ(asked_, std::vector<std::u16string>{});
  EXPECT_FALSE(app_.HoldsInstanceLock());
}

TEST_F(NavigationTest, AnIndexOutsideThePagesChangesNothing) {
  app_.GoToPage(kPageAcceptLicense);
  EXPECT_EQ(app_.SwitchView(kPageCount), nullptr);
  EXPECT_EQ(app_.SwitchView(-1), nullptr);
  // Both calls return null before anything changes, so index and view still agree.
  EXPECT_EQ(app_.CurrentIndex(), kPageAcceptLicense);
  EXPECT_EQ(Shown()->objectName(), "CFormAcceptLicense");
}

TEST_F(NavigationTest, TheFrameIsClippedToASmallScreenAroundItsCentre) {
  // The frame got its size in SetUp, so the small screen takes effect only when SizeMainWindow is
  // called again.
  SetScreenSizeForTesting([] { return QSize(640, 480); });
  const QPoint corner = app_.GetMainFrame()->pos();
  app_.SizeMainWindow();
  // The override is not part of the fixture, so it is taken back here, or later tests would see
  // the small screen too.
  SetScreenSizeForTesting(nullptr);
  // The centre stays where it was: the corner moves by (800 - 640) / 2 = 80 and (600 - 480) / 2 =
  // 60.
  EXPECT_EQ(app_.GetMainFrame()->geometry(), QRect(corner + QPoint(80, 60), QSize(640, 480)));
}

}  // namespace
}  // namespace rollout
