#include "platform/gui_thread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <thread>

TEST(GuiThread, WithoutApplicationNothingRuns) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  bool ran = false;
  EXPECT_FALSE(platform::gui::HasGuiThread());
  EXPECT_FALSE(platform::gui::RunOnGuiThread([&] { ran = true; }));
  EXPECT_FALSE(platform::gui::CallOnGuiThread([] { return 1; }).has_value());
  EXPECT_FALSE(ran);
}

TEST(GuiThread, WorkerAsksTheGuiThreadAndWaits) {
  int argc = 1;
  char name[] = "gui_thread_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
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
