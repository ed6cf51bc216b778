// The program's widgets offscreen: one instance, the tray icon's tip and menu, folder passes
// through the event loop, the print error dialog's time-out.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "copyrelay/tray_app.h"
#include "platform_testing/screenshot.h"
#include "tray_fixture.h"

namespace copyrelay::testing {
namespace {

class TrayAppTest : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    static int argc = 1;
    static char name[] = "copyrelay_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    program_ = root_ / "Program Files" / "Copyrelay" / "Copyrelay";
    // The test's profile is the program's.
    profile_->WriteText("Folder3", "Printer", "Recorder");
    SetPlaces([&](devicesim::AgentListState& list) { list.places[2] = {1, local_, "Scans", "bob", ScansUnc(), ""}; });
  }
  // Serves the event loop until `done` holds (real time: the watch reacts to the file system).
  template <class Done>
  bool ServeUntil(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) QTest::qWait(25);
    return done();
  }

  std::filesystem::path program_;
};

TEST_F(TrayAppTest, OneInstanceShowsItsIconAndPrintsWhatArrives) {
  auto backend = std::make_unique<platform::gui::RecordingTrayBackend>();
  platform::gui::RecordingTrayBackend& shell = *backend;
  CCopyrelayApp app;
  ASSERT_TRUE(app.InitInstance(program_, std::move(backend)));
  EXPECT_EQ(shell.calls, std::vector<std::string>{"add Copy Relay"});
  ASSERT_TRUE(app.TrayWindow()->Connected());
  EXPECT_NE(app.TrayWindow()->Core().Slot(2).watch, nullptr);
  {
    CCopyrelayApp second;  // ends silently: no icon, no window
    EXPECT_FALSE(second.InitInstance(program_, std::make_unique<platform::gui::RecordingTrayBackend>()));
    EXPECT_EQ(second.TrayWindow(), nullptr);
  }

  devicesim::DeliverScan(scans_, "scan-1-1-A4-11.jpg", devicesim::ScanJpeg(80, 110, 10));
  EXPECT_TRUE(
      ServeUntil([&] { return std::filesystem::exists(app.Context().files.TempFolder() / "scan-1-1-A4-11.jpg"); }));

  QMenu& menu = app.TrayWindow()->Menu();
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), "&Configuration ...");
  EXPECT_EQ(actions[4]->text(), "&Exit");
  actions[4]->trigger();
  EXPECT_EQ(shell.calls.back(), "remove");
}

TEST_F(TrayAppTest, ThePrintErrorDialogAnswersCancelAfterTenSeconds) {
  platform::ManualClock clock;
  CPrintErrorDlg timed(clock);
  QTimer::singleShot(0, [&] {
    platform_testing::SaveScreenshot(timed, "copyrelay_print_error");
    clock.Advance(std::chrono::seconds(9));
    QTimer::singleShot(300, [&] {
      EXPECT_TRUE(timed.isVisible());  // not yet
      clock.Advance(std::chrono::seconds(1));
    });
  });
  EXPECT_FALSE(timed.Ask());

  CPrintErrorDlg asked(clock);
  QTimer::singleShot(0, [&] { QTest::mouseClick(asked.findChild<QPushButton*>("IDOK"), Qt::LeftButton); });
  EXPECT_TRUE(asked.Ask());
  EXPECT_EQ(asked.windowTitle(), "Print error");
}

}  // namespace
}  // namespace copyrelay::testing
