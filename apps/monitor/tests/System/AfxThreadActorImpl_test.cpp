#include "System/AfxThreadActorImpl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

#include "bramble/exception.h"
#include "bramble/thread/actor.h"

namespace {

// An actor on the user-interface policy whose work is a function.
class UiActor : public bramble::actor<Watchpost::AfxThreadActorImpl> {
 public:
  explicit UiActor(std::function<int()> work) : work_(std::move(work)) {}
  ~UiActor() override {
    try {
      stop();
    } catch (...) {
    }
  }
  std::function<void()> stopping;

 protected:
  void on_stop() override {
    if (stopping) stopping();
  }
  int run() override { return work_(); }

 private:
  std::function<int()> work_;
};

class AfxThreadActorImplTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "watchpost_system_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }
  static QApplication* application_;
};

QApplication* AfxThreadActorImplTest::application_ = nullptr;

TEST_F(AfxThreadActorImplTest, RunsOnAQtThreadAndJoinsAtStop) {
  std::promise<void> ended;
  QThread* runThread = nullptr;
  UiActor actor([&] {
    runThread = QThread::currentThread();
    ended.set_value();
    return 4;
  });
  actor.start();
  ended.get_future().wait();
  EXPECT_TRUE(actor.is_running()) << "a run that ended by itself stays running until stop";
  actor.stop();
  EXPECT_FALSE(actor.is_running());
  EXPECT_EQ(actor.exit_code(), 4);
  EXPECT_NE(runThread, application_->thread());
  EXPECT_NE(runThread, nullptr);

  actor.start();  // the thread object of the first start is gone; a second start works
  actor.stop();
  EXPECT_FALSE(actor.is_running());
}

// The popup case: the GUI thread stops the actor while the actor waits for the GUI thread to make
// a widget. The GUI thread must keep serving it, or both would wait for ever.
TEST_F(AfxThreadActorImplTest, StopOnTheGuiThreadServesTheActorsCallsToIt) {
  std::promise<void> stopping;
  std::shared_future<void> stopRequested = stopping.get_future().share();
  QThread* widgetThread = nullptr;
  UiActor actor([&] {
    stopRequested.wait();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          auto widget = std::make_unique<QWidget>();
          widgetThread = widget->thread();
        },
        Qt::BlockingQueuedConnection);
    return 1;
  });
  actor.stopping = [&] { stopping.set_value(); };
  actor.start();
  actor.stop();  // on the GUI thread
  EXPECT_EQ(widgetThread, application_->thread());
  EXPECT_EQ(actor.exit_code(), 1);
}

// While stop() waits on the GUI thread it serves the GUI thread's events; one of them may stop the
// same actor again. The inner stop joins the thread; the outer one then finds nothing left to do.
TEST_F(AfxThreadActorImplTest, AStopFromAnEventServedWhileStoppingIsSafe) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  UiActor actor([&] {
    released.wait();
    return 3;
  });
  actor.start();
  bool innerStopped = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        release.set_value();
        actor.stop();
        innerStopped = !actor.is_running();
      },
      Qt::QueuedConnection);
  actor.stop();  // on the GUI thread
  EXPECT_TRUE(innerStopped);
  EXPECT_FALSE(actor.is_running());
  EXPECT_EQ(actor.exit_code(), 3);
  actor.stop();
}

TEST_F(AfxThreadActorImplTest, ExceptionOfRunIsKeptAndStopFromAnotherThreadWaits) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  UiActor actor([&]() -> int {
    released.wait();
    BOOST_THROW_EXCEPTION(bramble::communication_failure());
  });
  actor.start();
  std::thread controller([&] { actor.stop(); });
  release.set_value();
  controller.join();
  EXPECT_FALSE(actor.is_running());
  EXPECT_THROW(actor.rethrow(), bramble::communication_failure);
}

TEST_F(AfxThreadActorImplTest, EmptyFunctionIsRefused) {
  Watchpost::AfxThreadActorImpl::holder holder;
  EXPECT_THROW(Watchpost::AfxThreadActorImpl::Start(holder, {}), std::bad_function_call);
  EXPECT_FALSE(Watchpost::AfxThreadActorImpl::holds_thread(holder));
}

}  // namespace
