// The program in-process as its main starts it: the frame and its About box, the cancel that every
// close sends on the driver's service pipe, and the wait for a running instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "telesend/service_pipe.h"
#include "telesend/telesend_app.h"
#include "telesend_fixture.h"

namespace {

namespace fs = std::filesystem;
using telesend::CTelesendApp;

// Registered while the globals are initialised, so it is in place before gtest sets up its
// environments. The tests in telesend_view_test.cpp use the same QApplication and would have none
// if this line went.
[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

using Telesend = TelesendFixture;

TEST_F(Telesend, TheFrameIsFixedWithTheDriverNameAsTitleAndOffersTheAboutBox) {
  CTelesendApp app(program_, clock_);
  // Each switch is read back below: /dn as the window title, /pn as the port and /cpl as the local
  // ID of the pipe name.
  ASSERT_TRUE(Start(app, {u"/dn=Fax Printer", u"/srv=", u"/pn=8080", u"/cpl=1"}));
  telesend::CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Fax Printer");
  EXPECT_EQ(app.HttpPort(), 8080);
  EXPECT_EQ(app.GetPipeNameLocalID(), 1);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  // Equal minimum and maximum sizes are what keep the user from resizing the frame.
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  EXPECT_EQ(frame->menuWidget(), nullptr);
  EXPECT_NE(frame->findChild<QWidget*>("CTelesendView"), nullptr);
  platform_testing::SaveScreenshot(*frame, "telesend_frame");

  const QList<QAction*> items = frame->SystemMenu()->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_TRUE(items[0]->isSeparator());
  EXPECT_EQ(items[1]->text(), "About...");

  QString version, language, title;
  std::vector<std::string> mnemonicFaults, cutTexts;
  // The About box is modal, so trigger() below returns only after it closes. The timer is
  // therefore queued first and fires inside the box's own event loop. It copies what the test
  // needs into outer variables while the box exists, then accepts it. Without accept() the test
  // would hang.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    title = about->windowTitle();
    version = about->findChild<QLabel*>("1085")->text();
    language = about->findChild<QLabel*>("1086")->text();
    platform_testing::SaveScreenshot(*about, "telesend_about");
    mnemonicFaults = platform_testing::MnemonicFaults(*about);
    cutTexts = platform_testing::CutTextFaults(*about);
    about->accept();
  });
  items[1]->trigger();
  EXPECT_EQ(title, "About");
  EXPECT_EQ(version, "Version 1.0.0.1");
  EXPECT_EQ(language, "Language -");
  EXPECT_EQ(mnemonicFaults, std::vector<std::string>{});
  EXPECT_EQ(cutTexts, std::vector<std::string>{});
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(Telesend, WithoutADriverNameTheTitleIsText2001) {
  CTelesendApp app(program_, clock_);
  // An empty value after /dn= counts as no name, so the frame and Title() both fall back to the
  // same text.
  ASSERT_TRUE(Start(app, {u"/dn="}));
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Transmission Dialog Application");
  EXPECT_EQ(app.Title(), u"Transmission Dialog Application");
}

TEST_F(Telesend, TheWorkersErrorBoxIsShownOnTheGuiThreadWithTheProgramsTitle) {
  CTelesendApp app(program_, clock_);
  ASSERT_TRUE(Start(app, {u"/dn=Office Fax"}));
  // The fixture's hook answers boxes at once without showing them, so it has to be taken out for a
  // real QMessageBox to appear. TearDown sets the same previous hook again, which changes nothing.
  platform::SetMessageBoxHook(previousHook_);  // the real box this time
  QString caption, text;
  bool onGuiThread = false;
  QTimer closer;
  // When the box will appear is not known, so the timer keeps firing every 5 ms and a tick that
  // finds no box just returns. The box is read and accepted in the same tick.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    caption = box->windowTitle();
    text = box->text();
    onGuiThread = box->thread() == QApplication::instance()->thread() && box->icon() == QMessageBox::Critical;
    box->accept();
  });
  closer.start(5);
  std::atomic<bool> done = false;
  // The box belongs on the GUI thread, which is the one running this test. The loop below must
  // keep handling events until the worker is done; joining first would block the very thread the
  // box needs.
  std::thread worker([&] {
    app.ShowError(u"Authentication failed.");
    done = true;
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(caption, "Office Fax");
  EXPECT_EQ(text, "Authentication failed.");
  EXPECT_TRUE(onGuiThread);
}

TEST_F(Telesend, ClosingTheFrameWritesExactlyCancelToAListeningPipe) {
  // The server has to exist before the frame closes, because a missing pipe gets no cancel at all.
  auto server =
      platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 10, platform::PeerIsThisUser);
  ASSERT_NE(server, nullptr);
  CTelesendApp app(program_, clock_);
  ASSERT_TRUE(Start(app, {u"/dn=Fax", u"/srv=", u"/pn=80", u"/cpl=1"}));
  // A QPointer turns null when its object is destroyed, so it can still be asked after the frame
  // is gone.
  QPointer<telesend::CMainFrame> frame = app.MainFrame();
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(ReadWhatArrives(*server, clock_), "Cancel");
  // No event loop runs here, so a deferred delete would stay queued. This call carries it out now.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());  // closed and destroyed

  // The driver's pipe is gone after its answer: a later close writes nothing and closes at once.
  server.reset();
  CTelesendApp second(program_, clock_);
  ASSERT_TRUE(Start(second, {u"/dn=Fax", u"/cpl=1"}));
  EXPECT_TRUE(second.MainFrame()->close());
}

TEST_F(Telesend, ThePipeIsTheLocalOneUnlessARemoteServerOwnsIt) {
  // The server's name goes into the pipe name when local is 0 and the name starts with two
  // backslashes. The other rows each miss one of these conditions and give the local pipe.
  const struct {
    const char16_t* server;
    unsigned local;
    const char16_t* name;
  } cases[] = {
      {u"\\\\SRV", 0, u"\\\\SRV\\pipe\\tervanesvc_42"}, {u"\\\\SRV", 1, u"\\\\.\\pipe\\tervanesvc_42"},
      {u"SRV", 0, u"\\\\.\\pipe\\tervanesvc_42"},       {u"", 0, u"\\\\.\\pipe\\tervanesvc_42"},
      {u"\\SRV", 0, u"\\\\.\\pipe\\tervanesvc_42"},
  };
  for (const auto& c : cases) EXPECT_EQ(telesend::ServicePipeName(c.server, c.local, 42), c.name) << c.local;

  // A remote server's pipe is never reached here: nothing goes to the local one either.
  auto server =
      platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 10, platform::PeerIsThisUser);
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(telesend::SendCancel(u"\\\\SRV", 0, ::getppid()));
  // A wait of 0 ms only asks whether a client is already there, which would expose a cancel that
  // went to the local pipe by mistake.
  EXPECT_FALSE(server->WaitForClient(std::chrono::milliseconds(0), clock_));
  EXPECT_TRUE(telesend::SendCancel(u"\\\\SRV", 1, ::getppid()));
  EXPECT_EQ(ReadWhatArrives(*server, clock_), "Cancel");
}

TEST_F(Telesend, TheCancelWaits1000MsForABusyPipeAndNotAtAllForAMissingOne) {
  // A clock of its own, so that the waits of the test's server on clock_ do not count in the time
  // measured for SendCancel.
  platform::ManualClock clock;
  auto start = clock.Now();
  EXPECT_FALSE(telesend::SendCancel(u"", 1, ::getppid(), clock));
  EXPECT_EQ(clock.Now(), start);
  // The driver's only instance serves another client.
  auto server =
      platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);
  ASSERT_NE(server, nullptr);
  // This client takes the only instance, and accepting it makes the pipe busy rather than missing.
  // SendCancel then has something to wait for.
  auto other = platform::NamedPipe::Open(ThisJobsServicePipe(), platform::PipeType::Byte, platform::PeerIsThisUser);
  ASSERT_TRUE(other && server->WaitForClient(std::chrono::milliseconds(1000), clock_));
  start = clock.Now();
  EXPECT_FALSE(telesend::SendCancel(u"", 1, ::getppid(), clock));
  EXPECT_GE(clock.Now() - start, std::chrono::milliseconds(1000));
  // The upper bound leaves room for one last polling step but not for a second full wait.
  EXPECT_LT(clock.Now() - start, std::chrono::milliseconds(1100));
}

TEST_F(Telesend, ASecondStartWaitsForTheFirstAtMost30000Ms) {
  // The test holds the lock itself and so plays the first instance. The clock is a manual one, so
  // the 30 seconds pass without real waiting.
  platform::NamedLock first(telesend::kInstanceLockName);
  ASSERT_TRUE(first.TryAcquire());
  const auto start = clock_.Now();
  {
    CTelesendApp app(program_, clock_);
    ASSERT_TRUE(Start(app, {u"/dn=Fax"}));  // runs anyway
    EXPECT_GE(clock_.Now() - start, std::chrono::milliseconds(30000));
    EXPECT_NE(app.MainFrame(), nullptr);
    app.ExitInstance();
  }
  // The first instance ends while the second waits: the second goes on at once.
  struct EndsFirstAfter5s : platform::ManualClock {
    platform::NamedLock* first = nullptr;
    // The lock is released from inside the waiting program's own sleep, once 5 seconds have passed
    // on this clock. That makes the first instance end in the middle of the wait without a second
    // thread.
    void SleepFor(Duration duration) override {
      ManualClock::SleepFor(duration);
      if (first && Now() - start >= std::chrono::seconds(5)) first->Release();
    }
    // Initialised from the base class, which is constructed before this member. It hides the start
    // of the enclosing test.
    std::chrono::steady_clock::time_point start = Now();
  } endingClock;
  endingClock.first = &first;
  {
    CTelesendApp app(program_, endingClock);
    ASSERT_TRUE(Start(app, {u"/dn=Fax"}));
    EXPECT_GE(endingClock.Now() - endingClock.start, std::chrono::seconds(5));
    // Under 6 seconds shows that the wait ended with the release and did not run on to the 30
    // second limit.
    EXPECT_LT(endingClock.Now() - endingClock.start, std::chrono::seconds(6));
    app.ExitInstance();
  }
  first.Release();
  const auto again = clock_.Now();
  CTelesendApp app(program_, clock_);
  ASSERT_TRUE(Start(app, {u"/dn=Fax"}));
  EXPECT_EQ(clock_.Now(), again);  // no one to wait for
  // While this instance runs, the lock is its own.
  platform::NamedLock probe(telesend::kInstanceLockName);
  EXPECT_FALSE(probe.TryAcquire());
  app.ExitInstance();
  // The app object still exists here, so it is ExitInstance and not the destructor that must give
  // the lock back.
  EXPECT_TRUE(probe.TryAcquire());
}

}  // namespace
