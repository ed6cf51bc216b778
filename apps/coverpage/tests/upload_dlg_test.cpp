// The upload dialog against the simulator's cover page store: the list, the selection, the
// preview of a stored page, the upload and its failures.
#include "leafwright/upload_dlg.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "devicesim_testing/simulator_fixture.h"
#include "fax_decode.h"
#include "gui_testing/gui_testing.h"
#include "leafwright/draw_view.h"
#include "leafwright/page_image.h"
#include "leafwright/upload_settings.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "telesend/device_data.h"
#include "temp_files.h"
#include "watched_clock.h"

namespace leafwright {
namespace {

// Finds a child by its Qt object name. A missing one is reported by name and returned as null,
// because the ASSERT macros cannot be used in a function that returns a value.
template <class Widget>
Widget* Child(QWidget& dialog, const char* name) {
  Widget* widget = dialog.findChild<Widget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Gives each test an empty document in a shown main window, with the upload pointed at the
// simulator's HTTP port. Editor(), UploadServer() and the message box hook are shared beyond the
// fixture, so SetUp puts them in a known state, and TearDown drops the pointers into the test's
// own objects.
class UploadDialogTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    UploadServer() = UploadServerState{u"127.0.0.1", HttpPort(), {}};
    ServerSettings(true);
    // Message boxes are recorded and answered with OK, so a failure does not stop the test waiting
    // for a user. The earlier hook is kept so that TearDown can put it back.
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      messages.push_back(platform::WideToUtf8(request.text));
      return IDOK;
    });
    Editor().SelectionList.clear();
    window = std::make_unique<QMainWindow>();
    // The window owns the view, first as its parent and then through setCentralWidget; the
    // fixture's pointer is valid until window is reset.
    view = new CDrawView(doc, window.get());
    window->setCentralWidget(view);
    window->resize(800, 600);
    window->show();
    view->OnInitialUpdate();
  }
  void TearDown() override {
    // The view goes first, while doc, which it was built on, still exists.
    window.reset();
    // The list holds plain pointers to objects owned by doc, which is destroyed with the fixture;
    // left in place they would dangle in the next test.
    Editor().SelectionList.clear();
    // A test may have pointed this at a clock on its own stack, which is gone by now.
    Editor().clock = &platform::SystemClock();
    platform::SetMessageBoxHook(previousHook_);
    SimulatorFixture::TearDown();
  }

  void SetSlots(const std::vector<std::pair<int, std::string>>& wanted) {
    GetDevice().Update([&](devicesim::DeviceState& state) {
      // The given slots replace the whole list, so ids that are not named become empty slots.
      state.coverPages.clear();
      for (const auto& [id, name] : wanted) state.coverPages.push_back({id, name});
    });
  }

  // A caption and its field, the field selected.
  void AddCaptionAndField() {
    // Tops are larger than bottoms because y grows upwards. The caption ends at x = -100, where
    // the field begins.
    auto caption = std::make_unique<CDrawRect>(DocRect{-700, 1000, -100, 900});
    caption->fieldKind = kKindLabel;
    caption->text = "To:";
    caption->font.height = -40;
    doc.AddObject(std::move(caption));
    auto field = std::make_unique<CDrawRect>(DocRect{-100, 1000, 600, 900});
    field->fieldKind = 14;
    field->text = "Recipient";
    // AddObject takes the object over and returns a reference to it, so the address has to come
    // from its result, not from the moved-from pointer.
    Editor().SelectionList.push_back(&doc.AddObject(std::move(field)));
  }

  static void ClickRow(CUploadListView& list, int row) {
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list itself. Rows count from 0 and slots from 1: row 2 is slot 3.
    const QRect rect = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
  }

  // Opens the upload dialog, chooses the row's slot and presses Upload; the dialog's result.
  int UploadIntoRow(int row) {
    CUploadDlg dialog(*view, window.get());
    dialog.show();
    ClickRow(*Child<CUploadListView>(dialog, "CUploadListView"), row);
    QTest::mouseClick(Child<QPushButton>(dialog, "1002"), Qt::LeftButton);
    return dialog.result();
  }

  std::size_t Requests(const std::string& path) { return Log().ForPath(path).size(); }

  CDrawDoc doc;
  std::unique_ptr<QMainWindow> window;
  CDrawView* view = nullptr;
  std::vector<std::string> messages;

 private:
  platform::MessageBoxHook previousHook_;
};

TEST_F(UploadDialogTest, ListsTheSlotsAndUploadFollowsTheSelection) {
  SetSlots({{1, "Alpha"}, {3, "Gamma"}});
  CUploadDlg dialog(*view, window.get());
  dialog.show();
  ASSERT_FALSE(dialog.ListFailed());
  EXPECT_EQ(dialog.windowTitle(), "Upload");
  CUploadListView& list = *Child<CUploadListView>(dialog, "CUploadListView");
  // There is a row for each of the five slots, although the device names just two of them.
  ASSERT_EQ(list.topLevelItemCount(), 5);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(list.topLevelItem(row)->text(0), QString::number(row + 1));
  EXPECT_EQ(list.topLevelItem(0)->text(1), "Alpha");
  EXPECT_EQ(list.topLevelItem(2)->text(1), "Gamma");
  EXPECT_TRUE(list.topLevelItem(1)->text(1).isEmpty());  // an empty slot shows its id alone

  QPushButton& upload = *Child<QPushButton>(dialog, "1002");
  EXPECT_FALSE(upload.isEnabled());
  ClickRow(list, 3);
  EXPECT_TRUE(upload.isEnabled());
  EXPECT_EQ(list.GetUploadSlot(), 4);
  // This point lies near the lower edge of the viewport, below the fifth row. Clicking there
  // clears the selection, and Upload has to follow it back to disabled.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
  EXPECT_FALSE(upload.isEnabled());

  EXPECT_EQ(platform_testing::CutTextFaults(dialog), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::MnemonicFaults(dialog), std::vector<std::string>{});
  EXPECT_TRUE(platform_testing::SaveScreenshot(dialog, "leafwright_upload_dialog"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(UploadDialogTest, UploadStoresTheRenderedPageAndPreviewShowsIt) {
  AddCaptionAndField();
  Editor().ZoomStep = 1;
  // The scale has to match the zoom step. Drawing for the upload needs a scale of its own, so the
  // check on ZoomStep below shows that the user's zoom survives it.
  Editor().UnitsPerInch = UnitsPerInchOfStep(1, Editor().ScreenDpi);
  EXPECT_EQ(UploadIntoRow(2), QDialog::Accepted);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Editor().SelectionList.empty());
  EXPECT_EQ(Editor().ZoomStep, 1);
  const devicesim::DeviceState state = GetDevice().Snapshot();
  ASSERT_EQ(state.coverPageContents.count(3), 1u);
  const devicesim::CoverPageContent& stored = state.coverPageContents.at(3);
  // The document holds a caption and a field, but the field alone becomes a layout entry; the
  // caption is part of the page image.
  ASSERT_EQ(stored.layout.size(), 1u);
  ASSERT_FALSE(stored.image.empty());

  // The stored page is the page as drawn for the upload, bit for bit.
  CPageImage expected;
  ASSERT_TRUE(DrawUploadPage(doc, expected));
  const auto bmp = platform_testing::CurrentRoot() / "expected.bmp";
  // MakeUploadFile leaves the page as a bitmap at the given path and returns the path of a second
  // file, which the test has to delete itself.
  const auto expectedPage = expected.MakeUploadFile(bmp);
  ASSERT_FALSE(expectedPage.empty());
  const auto storedFile = testing::WriteFile("stored.tif", stored.image);
  // Pixels are compared after decoding, as one side is a TIFF and the other a bitmap.
  EXPECT_TRUE(testing::DecodePage(storedFile).black == testing::FromBmp(bmp).black);
  std::filesystem::remove(expectedPage);

  // Preview: nothing is fetched while it is off; on fetches once and shows; off blanks the pane.
  CUploadDlg dialog(*view, window.get());
  dialog.show();
  CUploadListView& list = *Child<CUploadListView>(dialog, "CUploadListView");
  CProView& pane = *Child<CProView>(dialog, "CProView");
  ClickRow(list, 2);
  EXPECT_EQ(Requests("/coverpage/3.tif"), 0u);
  // The row is already selected, so switching the preview on has to fetch its image without
  // another click in the list.
  QTest::mouseClick(Child<QCheckBox>(dialog, "1045"), Qt::LeftButton);
  ASSERT_NE(pane.Image(), nullptr);
  EXPECT_EQ(pane.Image()->GetWidth(), kUploadWidth);
  EXPECT_EQ(pane.Image()->GetHeight(), kUploadHeight);
  EXPECT_TRUE(pane.Preview());
  ClickRow(list, 0);  // a slot without an image blanks the pane
  EXPECT_EQ(pane.Image(), nullptr);
  ClickRow(list, 2);
  // Coming back to the row shows the image again from the copy already fetched, so the count stays
  // at one.
  EXPECT_EQ(Requests("/coverpage/3.tif"), 1u);
  QTest::mouseClick(Child<QCheckBox>(dialog, "1045"), Qt::LeftButton);
  EXPECT_FALSE(pane.Preview());
  // Switching off changes what the pane shows, but the loaded image stays with it.
  EXPECT_NE(pane.Image(), nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(UploadDialogTest, TheFaxProgramListsAnUploadedPageByName) {
  SetSlots({{1, "Alpha"}});
  // The slot's name comes from the file name up to its first dot, so ".v2" goes as well as ".cpt".
  // The accented letter checks that the name survives the way to the device and back. The file
  // itself need not exist.
  doc.SetPathName((platform_testing::CurrentRoot() / "Relev\u00e9 Sales.v2.cpt").string());
  AddCaptionAndField();
  ASSERT_EQ(UploadIntoRow(3), QDialog::Accepted);
  EXPECT_EQ(telesend::GetCoverPageList({u"127.0.0.1", HttpPort()}),
            (std::vector<telesend::CoverPageItem>{{u"Alpha", 1}, {u"Relev\u00e9 Sales", 4}}));
}

TEST_F(UploadDialogTest, LandscapeCaptionsLandInTheirFieldsBoxes) {
  // Page setup wants printer defaults to write to; this one ignores them, so the test needs no
  // printer.
  struct : PrinterDefaults {
    void Set(std::int16_t, std::int16_t) override {}
  } printer;
  doc.SetPrinterDefaults(&printer);
  doc.Page().orientation = 1;
  // Setting the orientation is not enough by itself; ApplyPageSetup has to follow before objects
  // are placed and drawn.
  doc.ApplyPageSetup();
  // Each caption shares its field's box; the second lies beyond 1728 units from the left.
  const DocRect boxes[] = {{-1100, 800, -700, 700}, {900, -600, 1150, -700}};
  for (const DocRect& box : boxes) {
    auto caption = std::make_unique<CDrawRect>(box);
    caption->fieldKind = kKindLabel;
    caption->text = "WWW";
    caption->font.height = -60;
    doc.AddObject(std::move(caption));
    auto field = std::make_unique<CDrawRect>(box);
    field->fieldKind = 14;
    field->text = "Recipient";
    doc.AddObject(std::move(field));
  }
  ASSERT_EQ(UploadIntoRow(0), QDialog::Accepted);

  const devicesim::CoverPageContent stored = GetDevice().Snapshot().coverPageContents.at(1);
  // Four objects were added, and the two fields are the ones that reach the layout.
  ASSERT_EQ(stored.layout.size(), 2u);
  const testing::Picture page = testing::DecodePage(testing::WriteFile("landscape.tif", stored.image));
  // A landscape page is stored in the same pixel size as a portrait one.
  ASSERT_EQ(page.width, std::uint32_t(kUploadWidth));
  ASSERT_EQ(page.height, std::uint32_t(kUploadHeight));
  // Every black pixel lies in a field's box, and each box holds some.
  std::vector<int> inBox(stored.layout.size(), 0);
  int outside = 0;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x) {
      // Pixels are stored row by row, so (x, y) is at y * width + x; the index is widened before
      // it is multiplied.
      if (!page.black[std::size_t{y} * page.width + x]) continue;
      bool inside = false;
      for (std::size_t i = 0; i < stored.layout.size(); ++i) {
        const devicesim::CoverPageField& f = stored.layout[i];
        // Right and lower edges are exclusive: a box at x = 10 with width 5 covers 10 to 14. The
        // casts keep the comparison signed, as the pixel counters are unsigned.
        if (int(x) >= f.x && int(x) < f.x + f.width && int(y) >= f.y && int(y) < f.y + f.height) {
          ++inBox[i];
          inside = true;
        }
      }
      if (!inside) ++outside;
    }
  EXPECT_EQ(outside, 0);
  // Without this check a blank page would pass, since it has no pixel outside the boxes either.
  for (int count : inBox) EXPECT_GT(count, 0);
}

TEST_F(UploadDialogTest, AFailedDownloadLeavesNothingAndIsTriedAgain) {
  AddCaptionAndField();
  ASSERT_EQ(UploadIntoRow(1), QDialog::Accepted);
  // Set after the upload, so that the slot really holds an image and the download alone fails.
  Faults().Set("/coverpage/2.tif", devicesim::Fault::WithStatus(500));
  CUploadDlg dialog(*view, window.get());
  dialog.show();
  CUploadListView& list = *Child<CUploadListView>(dialog, "CUploadListView");
  CProView& pane = *Child<CProView>(dialog, "CProView");
  QTest::mouseClick(Child<QCheckBox>(dialog, "1045"), Qt::LeftButton);
  ClickRow(list, 1);
  EXPECT_EQ(messages, std::vector<std::string>{"Load Image Fail!"});
  // No path is kept for a failed download; otherwise the next click would take the slot as already
  // fetched.
  EXPECT_TRUE(list.Rows()[1].localFile.empty());
  EXPECT_EQ(pane.Image(), nullptr);

  Faults().Clear("/coverpage/2.tif");
  // The selection has to change for the row to be loaded again. Slot 1 holds no page, so this step
  // adds no message of its own.
  ClickRow(list, 0);
  ClickRow(list, 1);
  ASSERT_NE(pane.Image(), nullptr);
  const std::filesystem::path local = list.Rows()[1].localFile;
  EXPECT_TRUE(std::filesystem::exists(local));
  EXPECT_EQ(messages.size(), 1u);
  QTest::mouseClick(Child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(UploadDialogTest, FailuresCancelWithUploadFail) {
  GetDevice().Update([](devicesim::DeviceState& state) { state.coverPageFaultCode = 601; });
  {
    CUploadDlg dialog(*view, window.get());
    // The constructor has already asked for the list, so the failure is known before the dialog is
    // shown. exec then comes back as rejected without a click.
    EXPECT_TRUE(dialog.ListFailed());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  EXPECT_EQ(messages, std::vector<std::string>{"Upload fail!"});

  // No page image: the device is asked nothing, so the slot keeps what it holds.
  GetDevice().Update([](devicesim::DeviceState& state) { state.coverPageFaultCode = 0; });
  messages.clear();
  AddCaptionAndField();
  // The folder does not exist, so the page image cannot be written there.
  UploadServer().imagePath = platform_testing::CurrentRoot() / "missing" / "Img1.tif";
  EXPECT_EQ(UploadIntoRow(0), QDialog::Rejected);
  EXPECT_EQ(messages, std::vector<std::string>{"Upload fail!"});
  EXPECT_EQ(Requests("/UPCMD.CGI"), 2u);  // the two lists, no create
  EXPECT_EQ(Requests("/UPDATA.CGI"), 0u);
  // The path is cleared after a failed upload too, so the next one does not start from it.
  EXPECT_TRUE(UploadServer().imagePath.empty());
  EXPECT_TRUE(GetDevice().Snapshot().coverPageContents.empty());
}

// A slot that holds a page: a refused create leaves it as it was; a refused image, which comes
// after the device replaced the slot, is told as what it left.
TEST_F(UploadDialogTest, AFailedUploadSaysWhatTheSlotHolds) {
  AddCaptionAndField();
  ASSERT_EQ(UploadIntoRow(0), QDialog::Accepted);
  const devicesim::CoverPageContent stored = GetDevice().Snapshot().coverPageContents.at(1);
  ASSERT_FALSE(stored.image.empty());
  // Makes the page differ from the one stored. Otherwise a slot replaced by the same image would
  // be hard to tell from one left alone.
  doc.AddObject(std::make_unique<CDrawRect>(DocRect{0, 0, 100, -100}));

  const struct {
    const char* path;
    const char* message;
    bool slotKept;
  } cases[] = {
      {"/UPCMD.CGI", "Upload fail!", true},
      {"/UPDATA.CGI", "Upload fail! The slot now holds the template's fields without a page image.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    messages.clear();
    CUploadDlg dialog(*view, window.get());
    dialog.show();
    ClickRow(*Child<CUploadListView>(dialog, "CUploadListView"), 0);
    // The list is fetched through /UPCMD.CGI as well, so the fault is set once the dialog has its
    // list and cleared before the next dialog asks for one.
    Faults().Set(c.path, devicesim::Fault::WithStatus(500));
    QTest::mouseClick(Child<QPushButton>(dialog, "1002"), Qt::LeftButton);
    Faults().Clear(c.path);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    const devicesim::CoverPageContent now = GetDevice().Snapshot().coverPageContents.at(1);
    EXPECT_EQ(now.image == stored.image && now.timestamp == stored.timestamp, c.slotKept);
  }
}

// A device that takes the create and never answers: the upload fails 20 seconds after it was sent,
// and meanwhile the dialog, its input shut out, keeps painting.
TEST_F(UploadDialogTest, ADeviceThatNeverAnswersFailsTheUploadAfterTwentySeconds) {
  using namespace std::chrono_literals;
  testing::WatchedClock clock;
  // The upload measures its wait on this clock, so the twenty seconds pass without the test taking
  // that long.
  Editor().clock = &clock;
  AddCaptionAndField();
  CUploadDlg dialog(*view, window.get());
  dialog.show();
  ClickRow(*Child<CUploadListView>(dialog, "CUploadListView"), 0);
  Faults().Set("/UPCMD.CGI", devicesim::Fault::Do(devicesim::FaultAction::NoAnswer));

  struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the event go on to the dialog, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  dialog.installEventFilter(&counter);
  int stage = 0;
  bool inputShut = false, waitingAt199 = false;
  QTimer driver;
  // The click on Upload does not return until the upload ends, so the test acts from this timer,
  // which fires while the dialog waits. The clock moves by 0, 19900 and then 100 ms, 20 seconds in
  // all. The last step waits until a paint has been seen.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (stage == 0 && Requests("/UPCMD.CGI") == 2) {  // the list and the create
      inputShut = !dialog.isEnabled();
      ASSERT_TRUE(clock.AdvanceAndWaitForLooks(0ms));
      ASSERT_TRUE(clock.AdvanceAndWaitForLooks(19900ms));
      waitingAt199 = dialog.Busy();
      // Earlier paints are discarded, so the next stage needs one that happened with 19.9 seconds
      // gone and the upload still waiting.
      counter.paints = 0;
      dialog.update();
      stage = 1;
    } else if (stage == 1 && counter.paints > 0) {
      clock.Advance(100ms);
      stage = 2;
    }
  });
  driver.start(5);
  QTest::mouseClick(Child<QPushButton>(dialog, "1002"), Qt::LeftButton);
  driver.stop();
  // Stage 2 is reached just when the dialog painted during the wait; a failed ASSERT in the
  // timer's function leaves that function alone and shows up here as a lower stage.
  EXPECT_EQ(stage, 2) << "painted while it waited";
  EXPECT_TRUE(inputShut);
  EXPECT_TRUE(waitingAt199);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(messages, std::vector<std::string>{"Upload fail!"});
  EXPECT_EQ(Requests("/UPDATA.CGI"), 0u);
}

// The dialog's files go with it, whatever became of the upload.
TEST_F(UploadDialogTest, NothingOfTheDialogStaysInTheTemporaryFolder) {
  AddCaptionAndField();
  const auto leftovers = [] {
    std::vector<std::string> found;
    // The simulator's and the test's own files may share this folder, so entries are picked by
    // their prefix; rfind with position 0 matches at the start of the name alone.
    for (const auto& entry : std::filesystem::directory_iterator(testing::Temp()))
      if (entry.path().filename().string().rfind("Leafwright-", 0) == 0) found.push_back(entry.path().string());
    return found;
  };
  ASSERT_EQ(UploadIntoRow(0), QDialog::Accepted);
  // The image is refused after the page file has been made, so this failure is one that has files
  // to clean up.
  Faults().Set("/UPDATA.CGI", devicesim::Fault::WithStatus(500));
  EXPECT_EQ(UploadIntoRow(1), QDialog::Rejected);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(UploadDialogTest, UploadWithoutAddressAsksForItFirst) {
  UploadServer().address.clear();
  ServerSettings(true);
  Editor().CurrentToolShape = 3;
  // Has to be set up before OnUpload, which does not return while the address dialog is open. The
  // handler turns that dialog down as a user would.
  gui_testing::OnModal("178", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  OnUpload(*view);
  EXPECT_EQ(Requests("/UPCMD.CGI"), 0u);
  // Giving up on the address sends nothing to the device, yet the tool chosen before, 3, is still
  // put back to 0.
  EXPECT_EQ(Editor().CurrentToolShape, 0);
}

}  // namespace
}  // namespace leafwright
