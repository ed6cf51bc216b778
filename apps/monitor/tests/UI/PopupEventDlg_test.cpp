/*
 * Takes popup notices from an event to their closing and checks which events end up read. A test
 * sets the entry's erase time, starts the manager and notifies it; the manager hands one event at
 * a time to the presenter, and the test runs Qt events until the notice is there. The notice then
 * closes by its button, by the hand-moved clock or by a stop of the manager. Waits go through
 * `QTest::qWaitFor`, since the notice lives on the GUI thread that the test itself occupies.
 */
#include "UI/PopupEventDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <thread>

#include "EventDlgFixture.h"
#include "HookedClock.h"
#include "UI/Shell.h"
#include "UI/Utility.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

// Notices of the entry's events through the core's popup manager, on the GUI thread of the test.
// The notices' erase times run on a clock that moves only when the test moves it.
class PopupNoticeTest : public EventDlgFixture {
 protected:
  // The manager stops first, while the presenter and the entries it works with still exist. The
  // opener is cleared because a test may have set one that refers to its own local variables.
  void TearDown() override {
    manager_.stop();
    Shell::SetEventLogViewerOpener({});
    EventDlgFixture::TearDown();
  }

  // Returns null after ten seconds without a notice, with the failure already recorded, so callers
  // assert on the pointer before using it.
  PopupEventDlg* WaitForNotice() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter_.Current() != nullptr; }, 10000));
    return presenter_.Current();
  }
  bool WaitUntilClosed() {
    return QTest::qWaitFor([&] { return presenter_.Current() == nullptr; }, 10000);
  }
  // Counts the windows themselves rather than asking the presenter, which could report only its
  // current one.
  int NoticesOnScreen() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "PopupEventDlg" && window->isVisible()) ++count;
    return count;
  }

  platform::ManualClock noticeClock_;
  // The manager's pauses return at once; the next one can run a hook.
  MachineEvent::testing::HookedClock pauses_;
  // Declared between the clock and the manager: it is built on the first and used by the second,
  // and members are destroyed in reverse order, so the manager goes before the presenter.
  PopupNoticePresenter presenter_{noticeClock_};
  MachineEvent::PopupEventManager manager_{entries_, presenter_, pauses_};
};

TEST_F(PopupNoticeTest, TheEraseTimeClosesItAsCancel) {
  SetEntrySettings(false, true, 50);
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(PopupEventDlg::GetPopupTimeout(), 50);
  EXPECT_TRUE(notice->IsTimerRunning());
  EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowModal) || notice->isModal());
  EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(notice->frameGeometry().bottomRight(), notice->screen()->availableGeometry().bottomRight());
  // Exactly the erase time of 50 ms: reaching the limit is enough, it need not be passed.
  noticeClock_.Advance(std::chrono::milliseconds(50));
  EXPECT_TRUE(WaitUntilClosed());
  EXPECT_FALSE(IsEventRead(0));
}

TEST_F(PopupNoticeTest, WithoutEraseTimeItStaysAndCloseMarksTheEventRead) {
  // An erase time of 0 means no timer at all, not an immediate close; the hour on the clock below
  // therefore changes nothing.
  SetEntrySettings(false, true, 0);
  manager_.start();
  manager_.Notify(entryID_, ID(1));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->IsTimerRunning());
  noticeClock_.Advance(std::chrono::hours(1));
  QApplication::processEvents();
  EXPECT_EQ(presenter_.Current(), notice);
  platform_testing::SaveScreenshot(*notice, "popup_notice");
  for (const std::string& fault : platform_testing::CutTextFaults(*notice)) ADD_FAILURE() << fault;
  QTest::mouseClick(&GetDlgItem<QPushButton>(*notice, "IDOK"), Qt::LeftButton);
  EXPECT_TRUE(WaitUntilClosed());
  // The read mark may come later than the closing of the notice, so it is waited for as well.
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
  // The pointer is moved before the enter event is sent; the test below covers an enter without
  // such a move, which must leave the timer running.
  QTest::mouseMove(notice, QPoint(10, 10));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(notice, &enter);
  EXPECT_FALSE(notice->IsTimerRunning()) << "stopped: the erase time has not run out on the clock";
  // Twice the erase time of 200 ms, so a timer that was still running would have closed the
  // notice.
  noticeClock_.Advance(std::chrono::milliseconds(400));
  QApplication::processEvents();
  EXPECT_EQ(presenter_.Current(), notice);
}

TEST_F(PopupNoticeTest, ANoticeThatAppearsUnderAStillPointerStillClosesByItself) {
  // The pointer rests in the work area's corner, where notices appear.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint corner = area.bottomRight() - QPoint(20, 20);
  QCursor::setPos(corner);
  SetEntrySettings(false, true, 200);
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  PopupEventDlg* notice = WaitForNotice();
  ASSERT_NE(notice, nullptr);
  // Without this overlap the enter event below would not describe a pointer resting under the
  // notice, and the test would prove nothing.
  ASSERT_TRUE(notice->frameGeometry().contains(corner));
  // What the window system tells a window that appears under the pointer.
  QEnterEvent enter(notice->mapFromGlobal(QPointF(corner)), notice->mapFromGlobal(QPointF(corner)), QPointF(corner));
  QApplication::sendEvent(notice, &enter);
  EXPECT_TRUE(notice->IsTimerRunning());
  noticeClock_.Advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(WaitUntilClosed());
  EXPECT_FALSE(IsEventRead(0));
}

// The notices come in the order 0, 1, 0: event 2 is queued behind the second notice and dropped
// when that one opens the event log. Only event 0 is closed with IDOK, so it alone ends up read.
TEST_F(PopupNoticeTest, OneAtATimeAndTheEventLogDropsTheWaitingOnes) {
  SetEntrySettings(false, true, 0);
  int opened = 0;
  Shell::SetEventLogViewerOpener([&] { ++opened; });
  manager_.start();
  manager_.Notify(entryID_, ID(0));
  manager_.Notify(entryID_, ID(1));
  PopupEventDlg* first = WaitForNotice();
  ASSERT_NE(first, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(NoticesOnScreen(), 1) << "the manager waits for the notice on screen";
  // A notice is gone from the presenter as it closes; any notice after that is the next one.
  QTest::mouseClick(&GetDlgItem<QPushButton>(*first, "IDOK"), Qt::LeftButton);
  ASSERT_EQ(presenter_.Current(), nullptr);
  PopupEventDlg* second = WaitForNotice();
  ASSERT_NE(second, nullptr);

  // Event 2 waits while the second notice opens the viewer; once the manager is done with that
  // notice, event 0 comes again: the next notice is that one, not the dropped event 2.
  pauses_.onPause = [&] { manager_.Notify(entryID_, ID(0)); };
  // Queued while the second notice is still open, so that event 2 is waiting when the viewer
  // button is clicked.
  manager_.Notify(entryID_, ID(2));
  QTest::mouseClick(&GetDlgItem<QPushButton>(*second, "1128"), Qt::LeftButton);
  ASSERT_EQ(presenter_.Current(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
  PopupEventDlg* third = WaitForNotice();
  ASSERT_NE(third, nullptr);
  std::atomic<bool> markedRead{false};
  // The pause after the third notice shows that the manager has finished with it. Only then does
  // an unread event 2 mean that it was dropped and not merely late.
  pauses_.onPause = [&] { markedRead = true; };
  QTest::mouseClick(&GetDlgItem<QPushButton>(*third, "IDOK"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return markedRead.load(); }, 10000));
  EXPECT_TRUE(IsEventRead(0));
  EXPECT_FALSE(IsEventRead(1));
  EXPECT_FALSE(IsEventRead(2)) << "the waiting notice was dropped";
}

TEST_F(PopupNoticeTest, StoppingTheManagerClosesTheNoticeOnScreen) {
  SetEntrySettings(false, true, 0);
  // The second round also shows that a stopped manager can be started again.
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
      // Events keep running until the stop has returned. Joining at once would block the GUI
      // thread, which the closing of the notice may need.
      EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 10000));
      stopper.join();
    }
    EXPECT_TRUE(WaitUntilClosed()) << fromGuiThread;
    EXPECT_FALSE(IsEventRead(0));
  }
}

}  // namespace
}  // namespace Watchpost::UI::testing
