// The progress dialog of a slow session, on the GUI thread of the caller's QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "device_routes.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "platform_testing/test_application.h"
#include "tavxwire/tavxwire.h"
#include "xwire_library.h"

namespace {

using devicesim::Fault;
using platform_testing::TestApplication;
using xwire_testing::Api;
using namespace std::chrono_literals;

const char* const kTags[] = {"REQUEST", "COMMAND", "RESULT", nullptr};

QWidget* VisibleDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "CSessionDlg" && widget->isVisible()) return widget;
  return nullptr;
}

// Runs the GUI thread's events until `done` or the time is up.
template <class Done>
bool SpinUntil(Done&& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The dialog closes and is destroyed (it deletes itself on close, which the GUI thread does
// with its deferred deletes).
bool DialogGone() {
  if (!SpinUntil([] { return VisibleDialog() == nullptr; })) return false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "CSessionDlg") return false;
  return true;
}

class ProgressDialogTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    SimulatorFixture::SetUp();
    Api().HttpXmlCmdBeginElement(command_.get(), 0);
    Api().HttpXmlCmdAddElement(command_.get(), 1, "ECHO");
  }
  void Configure(devicesim::Simulator& simulator) override { xwire_testing::AddTestRoutes(simulator); }

  // The one-shot POST on a worker thread, as a program with a user interface calls it.
  std::future<std::pair<int, int>> PostInBackground() {
    return std::async(std::launch::async, [this] {
      const int result = Api().HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kTestPath, command_.get());
      return std::make_pair(result, Api().HttpXmlNetGetError(connection_.get()));
    });
  }

  xwire_testing::Connection connection_{"127.0.0.1"};
  xwire_testing::Command command_{kTags};
};

TEST_F(ProgressDialogTest, ShowsAfterTheDelayAndCancelEndsTheSessionWith12017) {
  const TestApplication<QApplication> application;
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(5s));
  // Four lines: more than the template's message area holds.
  const char* const message = "Please wait\nwhile the settings\nare sent\nto the device";
  Api().HttpXmlNetSetProgressDialog(connection_.get(), 100, "Sending", message, "Cancel");

  auto post = PostInBackground();
  ASSERT_TRUE(SpinUntil([] { return VisibleDialog() != nullptr; }));
  QWidget* dialog = VisibleDialog();
  EXPECT_EQ(dialog->windowTitle(), "Sending");
  auto* text = dialog->findChild<QLabel*>("2000");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), message);
  auto* bar = dialog->findChild<QProgressBar*>("2001");
  ASSERT_NE(bar, nullptr);
  auto* cancel = dialog->findChild<QPushButton*>("IDCANCEL");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_EQ(cancel->text(), "Cancel");
  // The whole message shows, above the bar, and everything stays inside the dialog.
  EXPECT_GE(text->height(), text->heightForWidth(text->width()));
  EXPECT_LE(text->geometry().bottom(), bar->geometry().top());
  EXPECT_LE(bar->geometry().bottom(), cancel->geometry().top());
  EXPECT_TRUE(dialog->rect().contains(cancel->geometry()));
  EXPECT_TRUE(platform_testing::SaveScreenshot(*dialog, "progress_dialog_four_lines"));
  // The texts are the caller's: only the mnemonics are the dialog's own.
  EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});

  cancel->click();
  ASSERT_TRUE(SpinUntil([&] { return post.wait_for(0ms) == std::future_status::ready; }, 3s));
  EXPECT_EQ(post.get(), std::make_pair(0, HTTPXML_ERROR_CANCELLED));
  EXPECT_TRUE(DialogGone());
}

TEST_F(ProgressDialogTest, WithoutCancelTextTheButtonIsHiddenAndTheDialogClosesItself) {
  const TestApplication<QApplication> application;
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(1500ms));
  Api().HttpXmlNetSetProgressDialog(connection_.get(), 100, "Receiving", "One moment", "");

  auto post = PostInBackground();
  ASSERT_TRUE(SpinUntil([] { return VisibleDialog() != nullptr; }));
  auto* cancel = VisibleDialog()->findChild<QPushButton*>("IDCANCEL");
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_FALSE(cancel->isEnabled());
  ASSERT_TRUE(SpinUntil([&] { return post.wait_for(0ms) == std::future_status::ready; }));
  EXPECT_EQ(post.get(), std::make_pair(1, 0));
  EXPECT_TRUE(DialogGone());
}

// Most programs send from their GUI thread: while it waits for the send it runs the dialog, and
// Cancel ends the send.
TEST_F(ProgressDialogTest, ACallerOnTheGuiThreadGetsTheDialogDuringTheSendAndCancelEndsIt) {
  const TestApplication<QApplication> application;
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(5s));
  Api().HttpXmlNetSetProgressDialog(connection_.get(), 100, "Sending", "Please wait", "Cancel");

  // What the user does while the send runs: waits for the dialog, then presses its Cancel.
  QString shownTitle;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* dialog = VisibleDialog();
    if (!dialog) return;
    user.stop();
    shownTitle = dialog->windowTitle();
    dialog->findChild<QPushButton*>("IDCANCEL")->click();
  });
  user.start(20);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Api().HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kTestPath, command_.get()), 0);
  EXPECT_EQ(Api().HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_CANCELLED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "Cancel ended the send at once";
  EXPECT_EQ(shownTitle, "Sending");
  EXPECT_TRUE(DialogGone());
}

TEST_F(ProgressDialogTest, WithoutAnApplicationTheSessionRunsWithoutADialog) {
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(400ms));
  Api().HttpXmlNetSetProgressDialog(connection_.get(), 50, "Sending", "Please wait", "Cancel");
  EXPECT_EQ(PostInBackground().get(), std::make_pair(1, 0));
}

// A program without widgets (a QCoreApplication) has no GUI thread for the dialog either.
TEST_F(ProgressDialogTest, WithACoreApplicationTheSessionRunsWithoutADialog) {
  const TestApplication<QCoreApplication> application;
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(400ms));
  Api().HttpXmlNetSetProgressDialog(connection_.get(), 50, "Sending", "Please wait", "Cancel");
  auto post = PostInBackground();
  ASSERT_TRUE(SpinUntil([&] { return post.wait_for(0ms) == std::future_status::ready; }));
  EXPECT_EQ(post.get(), std::make_pair(1, 0));
}

}  // namespace
