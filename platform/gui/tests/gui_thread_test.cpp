#include "platform/gui_thread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform_testing/test_application.h"

using platform_testing::TestApplication;

TEST(GuiThread, WithoutApplicationNothingRuns) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  bool ran = false;
  EXPECT_FALSE(platform::gui::HasGuiThread());
  EXPECT_FALSE(platform::gui::RunOnGuiThread([&] { ran = true; }));
  EXPECT_FALSE(platform::gui::CallOnGuiThread([] { return 1; }).has_value());
  EXPECT_FALSE(ran);
}

TEST(GuiThread, WorkerAsksTheGuiThreadAndWaits) {
  TestApplication<QApplication> program;
  auto& app = program.app;
  EXPECT_TRUE(platform::gui::OnGuiThread());

  std::optional<bool> answeredOnGui;
  std::optional<int> value;
  std::thread worker([&] {
    EXPECT_FALSE(platform::gui::OnGuiThread());
    answeredOnGui = platform::gui::CallOnGuiThread([] { return platform::gui::OnGuiThread(); });
    value = platform::gui::CallOnGuiThread([] { return 42; });
    platform::gui::PostToGuiThread([] { QCoreApplication::quit(); });
  });
  app.exec();
  worker.join();
  ASSERT_TRUE(answeredOnGui.has_value());
  EXPECT_TRUE(*answeredOnGui);
  EXPECT_EQ(value, 42);

  // On the GUI thread itself the task runs at once.
  bool ranInline = false;
  EXPECT_TRUE(platform::gui::RunOnGuiThread([&] { ranInline = true; }));
  EXPECT_TRUE(ranInline);
}

// A QCoreApplication (or a QGuiApplication) is no GUI thread for widgets: making one there aborts
// the process, so the helper must not offer that thread.
TEST(GuiThread, ACoreApplicationIsNoWidgetGuiThread) {
  const TestApplication<QCoreApplication> program;
  bool ran = false;
  EXPECT_FALSE(platform::gui::HasGuiThread());
  EXPECT_FALSE(platform::gui::OnGuiThread());
  EXPECT_FALSE(platform::gui::RunOnGuiThread([&] { ran = true; }));
  EXPECT_FALSE(platform::gui::PostToGuiThread([&] { ran = true; }));
  EXPECT_FALSE(platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10)));
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

// A GUI thread that waits for something outside Qt runs what other threads posted to it (a dialog
// they asked for, its timers) when it serves the GUI; other threads serve nothing.
TEST(GuiThread, AWaitingGuiThreadServesPostedWorkAndTimers) {
  const TestApplication<QApplication> program;
  std::atomic<bool> posted{false};
  bool ran = false;
  std::thread worker([&] {
    EXPECT_FALSE(platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10)));
    posted = platform::gui::PostToGuiThread([&] { ran = true; });
  });
  worker.join();
  ASSERT_TRUE(posted);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  for (int round = 0; round < 1000 && (!ran || ticks == 0); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the wait the GUI thread is in
    EXPECT_TRUE(platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10)));
  }
  EXPECT_TRUE(ran);
  EXPECT_GT(ticks, 0);
}
