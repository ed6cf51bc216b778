// The program's widgets offscreen: one instance, the tray icon's tip and menu, folder passes
// through the event loop, the print error dialog's time-out.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "copyrelay/config_sheet.h"
#include "copyrelay/tray_app.h"
#include "platform/message_box.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "tray_fixture.h"

namespace copyrelay::testing {
namespace {

// Sets up what the whole program needs: a QApplication, an install path whose profile is the
// fixture's, and a place on the device for this computer's share. The tests here build the tray
// window through CCopyrelayApp and do not call Tray(), so the fixture's tray_ stays null.
class TrayAppTest : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives, which
    // is longer than this call, so they are static.
    static int argc = 1;
    static char name[] = "copyrelay_ui_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process: the first test makes it, later tests reuse it,
    // and it is not deleted here.
    if (!QApplication::instance()) new QApplication(argc, argv);
    // Must be the same path as the fixture's context_.files.program, because profile_ was made
    // from that one and the app is started with this one.
    program_ = root_ / "Program Files" / "Copyrelay" / "Copyrelay";
    // The test's profile is the program's.
    profile_->WriteText("Folder3", "Printer", "Recorder");
    // Index 2 ties the tests together: the same place is Slot(2) in the tray window and row 2 in
    // the sheet's folder list.
    SetPlaces([&](devicesim::AgentListState& list) { list.places[2] = {1, local_, "Scans", "bob", ScansUnc(), ""}; });
  }
  // Serves the event loop until `done` holds (real time: the watch reacts to the file system).
  template <class Done>
  bool ServeUntil(Done done) {
    // At most 400 waits of 25 ms, so about 10 seconds. The condition is asked once more after the
    // loop, so it must bear being called repeatedly.
    for (int i = 0; i < 400 && !done(); ++i) QTest::qWait(25);
    return done();
  }

  std::filesystem::path program_;
};

TEST_F(TrayAppTest, OneInstanceShowsItsIconAndPrintsWhatArrives) {
  auto backend = std::make_unique<platform::gui::RecordingTrayBackend>();
  // Taken before the backend is moved into the app, which owns it from then on; the reference is
  // good only while the app keeps the backend.
  platform::gui::RecordingTrayBackend& shell = *backend;
  CCopyrelayApp app;
  ASSERT_TRUE(app.InitInstance(program_, std::move(backend)));
  EXPECT_EQ(shell.calls, std::vector<std::string>{"add Copy Relay"});
  ASSERT_TRUE(app.TrayWindow()->Connected());
  EXPECT_NE(app.TrayWindow()->Core().Slot(2).watch, nullptr);
  {
    // Lives in its own block while the first app is still running, which is what makes
    // InitInstance answer false.
    CCopyrelayApp second;  // ends silently: no icon, no window
    EXPECT_FALSE(second.InitInstance(program_, std::make_unique<platform::gui::RecordingTrayBackend>()));
    EXPECT_EQ(second.TrayWindow(), nullptr);
  }

  // Only the file is delivered here. The watch has to notice it and the pass has to come through
  // the event loop, so the test serves events until the copy in the temp folder shows that the
  // pass ran.
  devicesim::DeliverScan(scans_, "scan-1-1-A4-11.jpg", devicesim::ScanJpeg(80, 110, 10));
  EXPECT_TRUE(
      ServeUntil([&] { return std::filesystem::exists(app.Context().files.TempFolder() / "scan-1-1-A4-11.jpg"); }));

  QMenu& menu = app.TrayWindow()->Menu();
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), "&Configuration ...");
  EXPECT_EQ(actions[4]->text(), "&Exit");
  // trigger() returns with the box still open, so the box does not block and the test can look
  // into it.
  actions[2]->trigger();
  ASSERT_NE(app.TrayWindow()->VersionBox(), nullptr);
  // Controls are found by object name, which is the control's number as text, or a name such as
  // IDOK.
  EXPECT_EQ(app.TrayWindow()->VersionBox()->findChild<QLabel*>("1059")->text(), "Language -");
  platform_testing::SaveScreenshot(*app.TrayWindow()->VersionBox(), "copyrelay_version");
  // The version box is still open when the right click brings up the menu, so its entry has to be
  // greyed.
  shell.Click(platform::gui::TrayMouse::RightUp);
  EXPECT_FALSE(actions[2]->isEnabled());
  menu.hide();
  actions[4]->trigger();
  EXPECT_EQ(shell.calls.back(), "remove");
}

TEST_F(TrayAppTest, ASetWaitingForItsNextPageEndsAfterTheTimeoutOfTheClock) {
  // Declared before the app so that it outlives the app that reads it.
  platform::ManualClock clock;
  CCopyrelayApp app(clock);
  ASSERT_TRUE(app.InitInstance(program_, std::make_unique<platform::gui::RecordingTrayBackend>()));
  // The name ends in -S, unlike the one in the first test: this page does not finish the set,
  // which then waits for page 2.
  devicesim::DeliverScan(scans_, "scan-1-1-A4-12-S.jpg", devicesim::ScanJpeg(80, 110, 10));
  ASSERT_TRUE(ServeUntil([&] { return app.TrayWindow()->Core().PageSet().NextPage() == 2; }));
  // Timer 2 looks at the clock on each tick: one tick after the clock moved would end the set.
  QSignalSpy tick(&app.TrayWindow()->PageTimer(), &QTimer::timeout);
  // 599 s must leave the set waiting, and 599 + 1 = 600 s must end it. The wait for a real tick in
  // between proves that the timer ran with the clock at 599 s; without it the check of NextPage()
  // could pass before anything had looked.
  clock.Advance(std::chrono::milliseconds(599000));
  ASSERT_TRUE(tick.wait());
  EXPECT_EQ(app.TrayWindow()->Core().PageSet().NextPage(), 2);
  clock.Advance(std::chrono::seconds(1));
  EXPECT_TRUE(
      ServeUntil([&] { return std::filesystem::exists(app.Context().files.TempFolder() / "scan-1-1-A4-12-S.jpg"); }));
  // Page 1 again means that the set was closed and the next file starts a new one.
  EXPECT_EQ(app.TrayWindow()->Core().PageSet().NextPage(), 1);
}

TEST_F(TrayAppTest, ThePrintErrorDialogAnswersCancelAfterTenSeconds) {
  platform::ManualClock clock;
  CPrintErrorDlg timed(clock);
  // Ask() does not return until the dialog ends, so the steps are queued beforehand and run from
  // the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    platform_testing::SaveScreenshot(timed, "copyrelay_print_error");
    // Timer 1 looks at the clock on each tick: one tick after the clock moved would end the dialog.
    QSignalSpy tick(&timed.Timer(), &QTimer::timeout);
    clock.Advance(std::chrono::seconds(9));
    EXPECT_TRUE(tick.wait());
    EXPECT_TRUE(timed.isVisible());  // not yet
    // 9 + 1 = 10 s: the next tick ends the dialog and Ask() returns false.
    clock.Advance(std::chrono::seconds(1));
  });
  EXPECT_FALSE(timed.Ask());

  // The shared clock already stands 10 s further on, so this dialog must count from its own
  // opening. The clock is not moved again, which leaves the click on IDOK as the way out.
  CPrintErrorDlg asked(clock);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(platform_testing::MnemonicFaults(asked), std::vector<std::string>{});
    EXPECT_EQ(platform_testing::CutTextFaults(asked), std::vector<std::string>{});
    QTest::mouseClick(asked.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
  });
  EXPECT_TRUE(asked.Ask());
  EXPECT_EQ(asked.windowTitle(), "Print error");
}

}  // namespace
}  // namespace copyrelay::testing

namespace copyrelay::testing {
namespace {

// Puts a hook in place of message boxes, so that code which would stop at a modal box runs on with
// IDOK. Each request adds one entry to boxes_ and one to owners_, so equal indexes belong to the
// same box.
class ConfigSheetTest : public TrayAppTest {
 protected:
  void SetUp() override {
    TrayAppTest::SetUp();
    previous_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(platform::WideToUtf8(request.text));
      owners_.push_back(request.owner);
      return IDOK;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so the earlier one has to be back before the fixture is
    // destroyed.
    platform::SetMessageBoxHook(previous_);
    TrayAppTest::TearDown();
  }
  std::vector<std::string> boxes_;
  std::vector<HWND> owners_;
  platform::MessageBoxHook previous_;
};

TEST_F(ConfigSheetTest, MarginsAreTypedInTheUnitAndShownAgainOnLeavingTheField) {
  // The value counts hundredths of an inch or tenths of a millimetre: 0.5 inch is 50 and 4.25 mm
  // is 42. The text shown afterwards is made from the value and not from what was typed, so 1.19
  // is held as 118 and comes back as 1.18.
  const struct {
    bool metric;
    const char* typed;
    int value;
    const char* shown;
  } cases[] = {
      {false, "0.5", 50, "0.50"}, {false, "1.19", 118, "1.18"}, {false, "0.29", 28, "0.28"}, {true, "4.25", 42, "4.2"}};
  for (const auto& c : cases) {
    CMarginDlg dialog({17, 17, 17, 17}, c.metric);
    EXPECT_EQ(platform_testing::MnemonicFaults(dialog), std::vector<std::string>{}) << c.typed;  // shows it
    auto* top = dialog.findChild<QLineEdit*>("1028");
    ASSERT_NE(top, nullptr);
    top->setFocus();
    // Selects the old text so that the typed keys replace it instead of being added to it.
    top->selectAll();
    QTest::keyClicks(top, c.typed);
    // The value and the spin box follow while the field still has the focus; only the text waits
    // until the focus moves on to 1030.
    EXPECT_EQ(dialog.Values().top, c.value) << c.typed;
    EXPECT_EQ(dialog.findChild<QSpinBox*>("1029")->value(), c.value) << c.typed;
    dialog.findChild<QLineEdit*>("1030")->setFocus();
    EXPECT_EQ(top->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(dialog.findChild<QLabel*>("1039")->text(), c.metric ? "(Unit : mm)" : "(Unit : inch)");
    platform_testing::SaveScreenshot(dialog, c.metric ? "copyrelay_margins_mm" : "copyrelay_margins_inch");
  }
}

TEST_F(ConfigSheetTest, ThePreviewShowsThePagePictureAndThePrintableArea) {
  // Right and bottom lie one past the last pixel. With margin 0 the rectangle runs from 1, 1 to
  // 87, 124; a margin of 118 moves each edge in by 12 pixels: 1 + 12 = 13, 87 - 12 = 75 and 124 -
  // 12 = 112.
  const struct {
    bool metric;
    int margin;
    int left, top, right, bottom;  // the focus rectangle in the 90 x 127 button, worked out by hand
  } cases[] = {{true, 42, 2, 2, 86, 123}, {false, 118, 13, 13, 75, 112}, {false, 0, 1, 1, 87, 124}};
  // Allows for nearly black pixels, while the grey edge (192) and the key colour (0, 128, 128)
  // stay well outside.
  const auto black = [](QRgb pixel) { return qRed(pixel) < 32 && qGreen(pixel) < 32 && qBlue(pixel) < 32; };
  for (const auto& c : cases) {
    CMarginDlg dialog({c.margin, c.margin, c.margin, c.margin}, c.metric);
    dialog.show();
    auto* preview = dialog.findChild<QPushButton*>("1037");
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->size(), QSize(90, 127));
    const QImage shown = preview->grab().toImage();
    // Bitmap 111: a white page with a grey edge and a shadow; its key-coloured top-right corner is
    // left out.
    EXPECT_EQ(shown.pixel(45, 6), qRgb(255, 255, 255)) << c.margin;
    EXPECT_EQ(shown.pixel(80, 0), qRgb(192, 192, 192)) << c.margin;
    EXPECT_NE(shown.pixel(89, 0), qRgb(0, 128, 128)) << c.margin;
    EXPECT_NE(shown.pixel(0, 126), qRgb(0, 128, 128)) << c.margin;
    // The dotted focus rectangle: about every other pixel of its left and right edges is black, and
    // nothing beside them.
    for (const int x : {c.left, c.right - 1}) {
      // A third is a loose lower bound for a dotted line: from 2 to 123 there are 121 pixels, so
      // at least 40 must be black where about 60 are expected.
      int dots = 0;
      for (int y = c.top; y < c.bottom; ++y) dots += black(shown.pixel(x, y));
      EXPECT_GE(dots, (c.bottom - c.top) / 3) << c.margin << " at x " << x;
    }
    // The columns just outside must hold no black at all; together with the dots this fixes both
    // edges to the exact pixel.
    for (int y = c.top; y < c.bottom; ++y) EXPECT_FALSE(black(shown.pixel(c.left - 1, y))) << c.margin << " y " << y;
    for (int y = c.top; y < c.bottom; ++y) EXPECT_FALSE(black(shown.pixel(c.right, y))) << c.margin << " y " << y;
    platform_testing::SaveScreenshot(dialog,
                                     c.metric ? "copyrelay_margin_preview_mm" : "copyrelay_margin_preview_inch");
  }
}

TEST_F(ConfigSheetTest, TheDetailDialogRefusesABadPasswordAndOpensOnlyWithAPrinter) {
  CCopyrelayApp app;
  ASSERT_TRUE(app.InitInstance(program_, std::make_unique<platform::gui::RecordingTrayBackend>()));
  CTrayWnd& tray = app.TrayWindow()->Core();
  {
    // The password ends in a letter outside ASCII, written as its two UTF-8 bytes, which is what
    // accept() objects to.
    CFolderDetailDlg dialog({"Recorder", "Scans", scans_.string(), local_, "bob", "caf\xC3\xA9", DefaultMargins(true)},
                            2, tray.Shares(), true);
    dialog.show();
    EXPECT_EQ(platform_testing::MnemonicFaults(dialog), std::vector<std::string>{});
    EXPECT_EQ(platform_testing::CutTextFaults(dialog), std::vector<std::string>{});
    platform_testing::SaveScreenshot(dialog, "copyrelay_folder_detail");
    dialog.accept();
    EXPECT_EQ(boxes_, std::vector<std::string>{"The password contains invalid characters."});
    EXPECT_EQ(owners_.back(), static_cast<HWND>(&dialog));
    // Rejected is also the result a QDialog starts with, so this shows that accept() did not go
    // through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
    dialog.findChild<QLineEdit*>("1023")->setText("good one");
    // The folder does not exist yet at this point; it is created below for the browser to select.
    EXPECT_FALSE(dialog.ChooseFolder((root_ / "not-shared").string()));
    // Browse: its OK is greyed while the folder chosen is not shared.
    std::filesystem::create_directories(root_ / "not-shared");
    bool browsed = false;
    // The click on 1008 runs the browser modally, so its steps are queued first.
    QTimer::singleShot(0, [&] {
      auto* browser = dynamic_cast<CFolderBrowseDlg*>(QApplication::activeModalWidget());
      // Without a browser the steps are skipped, browsed stays false and the check after the click
      // reports it.
      if (browser == nullptr) return;
      auto* ok = browser->findChild<QPushButton*>("IDOK");
      EXPECT_EQ(browser->windowTitle(), "Please select a shared folder to monitor.");
      EXPECT_TRUE(ok->isEnabled()) << "starts at the shared folder";
      browser->SelectFolder(QString::fromStdString((root_ / "not-shared").string()));
      EXPECT_FALSE(ok->isEnabled());
      browser->SelectFolder(QString::fromStdString(scans_.string()));
      EXPECT_TRUE(ok->isEnabled());
      browsed = true;
      ok->click();
    });
    dialog.findChild<QPushButton*>("1008")->click();
    EXPECT_TRUE(browsed);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1006")->text().toStdString(), scans_.string());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().printer, "Recorder");
  }
  HANDLE printer = nullptr;
  // Deleting a queue needs administrative access to it, which the default access does not give.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(platformgdi_testing::kQueue.c_str(), &printer, &access));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  QWidget sheet;
  CFolderDetailDlg none({}, 1, tray.Shares(), true, &sheet);
  // With the queue deleted, Run() gives up before there is a dialog to own the box, so the box
  // belongs to the parent.
  EXPECT_FALSE(none.Run());
  EXPECT_EQ(boxes_.back(), "Printer is not found.\nPlease install printer driver.");
  EXPECT_EQ(owners_.back(), static_cast<HWND>(&sheet));  // the dialog's parent
}

TEST_F(ConfigSheetTest, TheSheetOpensFromTheIconAndSendsOnlyWhatChanged) {
  auto backend = std::make_unique<platform::gui::RecordingTrayBackend>();
  platform::gui::RecordingTrayBackend& shell = *backend;
  CCopyrelayApp app;
  ASSERT_TRUE(app.InitInstance(program_, std::move(backend)));
  CTrayWindow& window = *app.TrayWindow();
  {
    // The labels with mnemonics are the Network page's.
    CPortPPage network(window.Core(), *profile_);
    EXPECT_EQ(platform_testing::MnemonicFaults(network), std::vector<std::string>{});
  }
  ASSERT_TRUE(shell.Click(platform::gui::TrayMouse::LeftDoubleClick));
  auto* sheet = dynamic_cast<CConfigPSheet*>(window.Sheet());
  ASSERT_NE(sheet, nullptr);
  shell.Click(platform::gui::TrayMouse::LeftDoubleClick);
  EXPECT_EQ(window.Sheet(), sheet);  // one sheet at a time
  shell.Click(platform::gui::TrayMouse::RightUp);
  EXPECT_FALSE(window.Menu().actions()[0]->isEnabled());
  window.Menu().hide();
  EXPECT_EQ(sheet->windowTitle(), "Copy Relay - Configuration");
  EXPECT_EQ(sheet->frameGeometry().bottomRight(), sheet->screen()->availableGeometry().bottomRight());
  const char* shots[] = {"copyrelay_folder_page", "copyrelay_general_page", "copyrelay_network_page"};
  for (int page = 0; page < 3; ++page) {
    sheet->Tabs().setCurrentIndex(page);
    platform_testing::SaveScreenshot(*sheet, shots[page]);
  }
  QListWidget& list = sheet->FolderPage().List();
  EXPECT_EQ(list.item(2)->text(), "Scans");
  EXPECT_EQ(list.item(1)->text(), "Not used");

  // OK without a folder change saves the pages and sends nothing.
  EXPECT_TRUE(sheet->NetworkPage().findChild<QCheckBox*>("1045")->isChecked());
  // No folder was edited, so the device must receive no form, while the page settings still go to
  // the profile. The fixture does not write ssl and the fallback is 0, so the 1 read below was
  // saved by the program.
  sheet->Apply();
  EXPECT_TRUE(Places().forms.empty());
  EXPECT_EQ(profile_->GetInt("NetWork", "ssl", 0), 1);
  EXPECT_EQ(profile_->GetInt("NetWork", "httpsport", 0), HttpsPort());

  // A register refused as changed meanwhile keeps the sheet open.
  const auto more = root_ / "more";
  std::filesystem::create_directories(more);
  AddShare("more", more);
  list.setCurrentRow(1);
  // The callback takes the place of the detail dialog: it gets the row's record and returns the
  // edited one. The list shows the edit at once, before OK sends anything.
  sheet->FolderPage().RegisterEdit([&](const FolderRecord& record, int) -> std::optional<FolderRecord> {
    FolderRecord values = record;
    values.folder = more.string();
    values.name = "More";
    values.printer = "Recorder";
    return values;
  });
  EXPECT_EQ(list.item(1)->text(), "More");
  // Raises the version on the device after the sheet has read the list, so the following accept()
  // has to be refused.
  SetPlaces([](devicesim::AgentListState& list) { ++list.version; });
  sheet->accept();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().substr(0, 30), "Since the setting has been upd");
  EXPECT_TRUE(sheet->isVisible());

  // Erasing this computer's place and OK frees it on the device and stops its watch.
  list.setCurrentRow(2);
  sheet->FolderPage().Erase();
  EXPECT_EQ(list.item(2)->text(), "Not used");
  sheet->accept();
  // An empty address marks a free place.
  EXPECT_EQ(Places().places[2].ip, "");
  EXPECT_EQ(window.Core().Slot(2).watch, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Sheet() == nullptr; }));  // the closed sheet goes
  EXPECT_EQ(window.Sheet(), nullptr);
}

}  // namespace
}  // namespace copyrelay::testing
