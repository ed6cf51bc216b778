#include "UI/PopupEventDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <thread>

#include "EventDlgFixture.h"
#include "UI/Shell.h"
#include "UI/Utility.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

// Notices of the entry's events through the core's popup manager, on the GUI thread of the test.
class PopupNoticeTest : public EventDlgFixture {
 protected:
  void TearDown() override {
    manager_.stop();
    Shell::SetEventLogViewerOpener({});
    EventDlgFixture::TearDown();
  }

  PopupEventDlg* WaitForNotice() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter_.Current() != nullptr; }, 10000));
    return presenter_.Current();
  }
  bool WaitUntilClosed() {
    return QTest::qWaitFor([&] { return presenter_.Current() == nullptr; }, 10000);
  }
  int NoticesOnScreen() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "PopupEventDlg" && window->isVisible()) ++count;
    return count;
  }

  PopupNoticePresenter presenter_;
  MachineEvent::PopupEventManager manager_{entries_, presenter_, platform::SystemClock(),
                                           std::chrono::milliseconds(10)};
};

TEST_F(PopupNoticeTest, TheEraseTimeClosesItAsCancel) {
  SetEntrySettings(false, true, 50);
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(PopupEventDlg::GetPopupTimeout(), 50);
  EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowModal) || notice->isModal());
  EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(notice->frameGeometry().bottomRight(), notice->screen()->availableGeometry().bottomRight());
  EXPECT_TRUE(WaitUntilClosed());
  EXPECT_FALSE(IsEventRead(0));
}

TEST_F(PopupNoticeTest, WithoutEraseTimeItStaysAndCloseMarksTheEventRead) {
  SetEntrySettings(false, true, 0);
  manager_.start();
  manager_.Notify(entryID_, ID(1));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->IsTimerRunning());
  QTest::qWait(100);
  EXPECT_EQ(presenter_.Current(), notice);
  platform_testing::SaveScreenshot(*notice, "popup_notice");
  QTest::mouseClick(&GetDlgItem<QPushButton>(*notice, "IDOK"), Qt::LeftButton);
  EXPECT_TRUE(WaitUntilClosed());
  EXPECT_TRUE(QTest::qWaitFor([&] { return IsEventRead(1); }, 10000));
  EXPECT_FALSE(IsEventRead(0));
}

TEST_F(PopupNoticeTest, TheMouseOverTheNoticeKeepsIt) {
  SetEntrySettings(false, true, 200);
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->IsTimerRunning());
  QTest::mouseMove(notice, QPoint(10, 10));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(notice, &enter);
  EXPECT_FALSE(notice->IsTimerRunning());
  QTest::qWait(400);
  EXPECT_EQ(presenter_.Current(), notice);
}

TEST_F(PopupNoticeTest, OneAtATimeAndTheEventLogDropsTheWaitingOnes) {
  SetEntrySettings(false, true, 0);
  int opened = 0;
  Shell::SetEventLogViewerOpener([&] { ++opened; });
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  manager_.Notify(entryID_, ID(1));
  PopupEventDlg* first = WaitForNotice();
  ASSERT_NE(first, nullptr);
  QTest::qWait(50);
  EXPECT_EQ(NoticesOnScreen(), 1);
  QTest::mouseClick(&GetDlgItem<QPushButton>(*first, "IDOK"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return presenter_.Current() != nullptr && presenter_.Current() != first; }, 10000));
  PopupEventDlg* second = presenter_.Current();
  ASSERT_NE(second, nullptr);
  manager_.Notify(entryID_, ID(2));
  QTest::mouseClick(&GetDlgItem<QPushButton>(*second, "IDC_EVENT_LOG_VIEWER"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(presenter_.Current(), nullptr) << "the waiting notice is dropped";
  EXPECT_TRUE(IsEventRead(0));
  EXPECT_FALSE(IsEventRead(1));
  EXPECT_FALSE(IsEventRead(2));
}

TEST_F(PopupNoticeTest, StoppingTheManagerClosesTheNoticeOnScreen) {
  SetEntrySettings(false, true, 0);
  for (const bool fromGuiThread : {true, false}) {
    manager_.start();
    manager_.Notify(entryID_, ID(0));
    ASSERT_NE(WaitForNotice(), nullptr);
    if (fromGuiThread) {
      manager_.stop();
    } else {
      std::atomic<bool> stopped{false};
      std::thread stopper([&] {
        manager_.stop();
        stopped = true;
      });
      EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 10000));
      stopper.join();
    }
    EXPECT_TRUE(WaitUntilClosed()) << fromGuiThread;
    EXPECT_FALSE(IsEventRead(0));
  }
}

}  // namespace
}  // namespace Watchpost::UI::testing
