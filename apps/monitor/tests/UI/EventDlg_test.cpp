/*
 * Drives the event details dialog with real clicks and checks its widgets, the requests the
 * simulated device logged, and the files and message boxes that result. A test makes a notice,
 * opens the dialog on it and reaches the controls by object name: 1067 previews, 1078 prints, 1079
 * saves, 1130 deletes, and the check box 1131 sets the read flag sent along. Faults set on the
 * device's page produce slow or failing answers. Answers to modal dialogs have to be arranged
 * before the click that opens them, because the click does not return until its handler has ended.
 */
#include "UI/EventDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EventDlgFixture.h"
#include "UI/BitmapStretcher.h"
#include "UI/Message.h"
#include "UI/Utility.h"
#include "platform/dialog_units.h"
#include "System/ConfigSnapshot.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI::testing {
namespace {

namespace fs = std::filesystem;

// The dialog as its creator starts it, shown without a modal loop of its own.
class OpenEventDlg : public EventDlg {
 public:
  OpenEventDlg(const MachineEvent::Event& event, MonitoredEntry::EntryManager& manager, ID entryID) : EventDlg(event) {
    // ID(1) is the event that Notice describes. The entry is set before OnInitDialog, which is
    // called by hand because no exec() runs here.
    SetEntry(&manager, entryID, ID(1));
    OnInitDialog();
    show();
  }
  template <class T = QPushButton>
  T& Item(const char* name) {
    // The type defaults to a push button; other controls need theirs named, as in
    // Item<QLabel>("1080").
    return GetDlgItem<T>(*this, name);
  }
  void Click(const char* name) { QTest::mouseClick(&Item(name), Qt::LeftButton); }
};

// Binary mode keeps line ends as they are, so the bytes can be compared. A missing file reads as
// an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// rfind with position 0 tests for a prefix: "~IM5" is found, "a~IM5" is not. Subfolders are not
// searched.
std::vector<fs::path> TemporaryDownloads() {
  std::vector<fs::path> found;
  for (const auto& item : fs::directory_iterator(platform::KnownFolder(platform::Folder::Temp)))
    if (item.path().filename().string().rfind("~IM", 0) == 0) found.push_back(item.path());
  return found;
}

class EventDlgTest : public EventDlgFixture {};

TEST_F(EventDlgTest, WithoutThumbnailTheCompactLayoutAsksTheDeviceNothing) {
  OpenEventDlg dialog(Notice(std::nullopt), entries_, entryID_);
  // A notice without a document has no thumbnail URL, so opening the dialog must leave the request
  // log empty.
  EXPECT_EQ(Log().Size(), 0u);
  for (const char* name : {"1067", "1078", "1079", "1130"}) {
    EXPECT_FALSE(dialog.Item(name).isVisible()) << name;
    EXPECT_FALSE(dialog.Item(name).isEnabled()) << name;
  }
  EXPECT_FALSE(dialog.Item<QCheckBox>("1131").isVisible());
  const QPushButton& close = dialog.Item("IDOK");
  EXPECT_LT(close.geometry().bottom(), dialog.height());
  // The full layout is 342 dialog units high, so the compact one has to stay below the pixel
  // height of about 171 units.
  EXPECT_LT(dialog.height(), platform::gui::DialogUnitRect(dialog, 0, 0, 327, 342).height() / 2);
  EXPECT_EQ(dialog.Item<QLabel>("1073").text(), "Front & Back");
  EXPECT_EQ(dialog.Item<QLabel>("1074").text(), "alice") << "no display name: the account id";
  EXPECT_EQ(dialog.Item<QLabel>("1075").text(), "Scan & Send");
  EXPECT_EQ(dialog.Item<QLabel>("1077").text(), "2010/03/04 05:06");
  // Three unread events: "3 piece" in bold, whole, clear of the icon before it and of the Login
  // button after it, the caption before them clear too.
  const QLabel& count = dialog.Item<QLabel>("1126");
  EXPECT_EQ(count.text(), "3 piece");
  EXPECT_TRUE(count.font().bold());
  EXPECT_GE(count.width(), count.fontMetrics().horizontalAdvance(count.text()));
  EXPECT_LT(count.geometry().right(), dialog.Item("1127").x());
  EXPECT_LT(dialog.Item<QLabel>("1125").geometry().right(), count.x());
  EXPECT_LT(dialog.Item<QLabel>("1124").geometry().right(), dialog.Item<QLabel>("1125").x());
  EXPECT_FALSE(dialog.Item<QLabel>("1125").pixmap().isNull());
  EXPECT_EQ(dialog.windowTitle(), "Event Details");
  platform_testing::SaveScreenshot(dialog, "event_details_compact");
}

// No label shows its "&" or misses its control, in either layout. The values are free of "&": a
// value shows its ampersand as itself, which the check cannot tell from a label's mnemonic.
TEST_F(EventDlgTest, EveryLabelsMnemonicReachesItsControl) {
  for (const auto& document : {std::optional<std::string>(), std::optional<std::string>("D3")}) {
    MachineEvent::Event event = Notice(document);
    const MonitoredEntry::EventProperty& notice = event.event.GetProperty();
    // `plain` is complete before event.event is replaced, because `notice` may refer into the old
    // value. It differs from the notice in the one text that held an ampersand, "Scan & Send"; the
    // device name is replaced below for the same reason.
    MonitoredEntry::EventProperty plain(u"Scan", notice.GetInfo(), notice.GetThumbNailURL(), notice.GetDocID(),
                                        notice.GetTime());
    event.event = MonitoredEntry::Event(ID(1), std::move(plain));
    event.MFP.SetName(u"Front");
    OpenEventDlg dialog(event, entries_, entryID_);
    for (const std::string& fault : platform_testing::MnemonicFaults(dialog))
      ADD_FAILURE() << (document ? "document: " : "compact: ") << fault;
    for (const std::string& fault : platform_testing::CutTextFaults(dialog))
      ADD_FAILURE() << (document ? "document: " : "compact: ") << fault;
  }
}

TEST_F(EventDlgTest, ThumbnailIsFittedIntoItsFrame) {
  OpenEventDlg dialog(Notice("D3"), entries_, entryID_);
  const QLabel& picture = dialog.Item<QLabel>("1080");
  const QGroupBox& frame = dialog.Item<QGroupBox>("1114");
  ASSERT_FALSE(picture.pixmap().isNull());
  // The source size is the thumbnail's 32 by 24, not the 400 by 200 of the stored picture. In the
  // position check below each half is rounded by itself: a frame 100 wide and a picture 51 wide
  // give 50 - 25 = 25, where (100 - 51) / 2 would give 24.
  EXPECT_EQ(picture.pixmap().size(), BitmapStretcher::Fit(QSize(32, 24), frame.size()));
  // Centred as window rectangles are: by the mean of their edges.
  EXPECT_EQ(picture.pos(),
            frame.pos() + QPoint(frame.width() / 2 - picture.width() / 2, frame.height() / 2 - picture.height() / 2));
  for (const char* name : {"1067", "1078", "1079", "1130"}) EXPECT_TRUE(dialog.Item(name).isEnabled()) << name;
  ASSERT_EQ(Log().ForPath("/thumbnail.jpg").size(), 1u);
  platform_testing::SaveScreenshot(dialog, "event_details");
}

TEST_F(EventDlgTest, ADeletedDocumentShowsTheNoticeAndDisablesTheActions) {
  // No document "GONE" was added to the device, yet the notice carries a URL and an id for it. So
  // it is the device's answer that turns the actions off, and the text takes the picture's place
  // in the same label.
  OpenEventDlg dialog(Notice("GONE"), entries_, entryID_);
  EXPECT_EQ(dialog.Item<QLabel>("1080").text(), "The document has been deleted.");
  for (const char* name : {"1067", "1078", "1079", "1130"}) EXPECT_FALSE(dialog.Item(name).isEnabled()) << name;
  EXPECT_FALSE(dialog.Item<QCheckBox>("1131").isEnabled());
  platform_testing::SaveScreenshot(dialog, "event_details_deleted");
}

TEST_F(EventDlgTest, AThumbnailWithoutDocumentIdKeepsTheDocumentActionsOff) {
  // The thumbnail needs just its URL, but the document requests name the document in DC, so
  // without an id the four actions stay disabled.
  OpenEventDlg dialog(Notice("D3", false), entries_, entryID_);
  EXPECT_FALSE(dialog.Item<QLabel>("1080").pixmap().isNull());
  for (const char* name : {"1067", "1078", "1079", "1130"}) EXPECT_FALSE(dialog.Item(name).isEnabled()) << name;
}

TEST_F(EventDlgTest, PreviewOpensTheDownloadInANewWorkFolderAndPrintSendsTheReadFlag) {
  // Set before the dialog opens, since the check box takes its first state from the entry.
  SetEntrySettings(true, true);
  // The runner records what would be launched, so the test can look at the target without a
  // viewer. It is declared before the scope that refers to it and so outlives it.
  platform::ScriptedRunner runner;
  const platform::ScopedRunner scoped(runner);
  OpenEventDlg dialog(Notice("D1"), entries_, entryID_);
  EXPECT_TRUE(dialog.Item<QCheckBox>("1131").isChecked()) << "the entry's setting";
  dialog.Click("1067");
  ASSERT_EQ(runner.Requests().size(), 1u);
  const fs::path opened = runner.Requests()[0].target;
  const fs::path work = platform::WideToUtf8(GetWorkTempDir());
  EXPECT_EQ(opened.filename(), "prev.tif");
  // Two steps up from the file must be the parent of the current work folder: the download lies in
  // a folder beside it or in the folder itself.
  EXPECT_EQ(opened.parent_path().parent_path(), work.parent_path());
  EXPECT_EQ(ReadFile(opened), "tiff bytes");

  dialog.Click("1078");
  // The box is cleared between two prints to show that its state is read at each click: the first
  // print sends ISR=1, the second ISR=0.
  dialog.Item<QCheckBox>("1131").setChecked(false);
  dialog.Click("1078");
  // Three requests in click order: the preview's download with IFM=1, then the two prints with
  // IFM=2.
  const auto logged = Log().ForPath("/watchpost.htm");
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].target, "/watchpost.htm?IFM=1&DC=D1&UN=alice&ISR=1");
  EXPECT_EQ(logged[1].target, "/watchpost.htm?IFM=2&DC=D1&UN=alice&ISR=1");
  EXPECT_EQ(logged[2].target, "/watchpost.htm?IFM=2&DC=D1&UN=alice&ISR=0");

  Faults().Set("/watchpost.htm", devicesim::Fault::WithStatus(500));
  dialog.Click("1067");
  // The count is still 1 from the first preview, so the failed one launched nothing.
  EXPECT_EQ(runner.Requests().size(), 1u) << "nothing is opened";
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, u"Failed to access a file stored in Deskharbor.");
}

TEST_F(EventDlgTest, SaveWritesTheDocumentAndLeavesNoTemporaryFile) {
  OpenEventDlg dialog(Notice("D3"), entries_, entryID_);
  const fs::path chosen = platform::KnownFolder(platform::Folder::Documents) / "saved.jpeg";
  QString filter;
  WhenModal<QFileDialog>(dialog, [&](QFileDialog& chooser) {
    filter = chooser.selectedNameFilter();
    chooser.selectFile(QString::fromStdString(chosen.string()));
    // QFileDialog declares accept() protected, while it is public in QDialog. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog&>(chooser).accept();
  });
  dialog.Click("1079");
  // The filter follows the document's type, image/jpeg for D3.
  EXPECT_EQ(filter, "JPEG (*.jpeg)");
  EXPECT_EQ(ReadFile(chosen), DocumentBytes("D3"));
  EXPECT_TRUE(TemporaryDownloads().empty());
  // ISR=0 because SetUp leaves the entry's read setting off.
  EXPECT_EQ(Log().ForPath("/watchpost.htm").back().target, "/watchpost.htm?IFM=1&DC=D3&UN=alice&ISR=0");

  // Cancelled: the download still ends and its file goes.
  WhenModal<QFileDialog>(dialog, [](QFileDialog& chooser) { chooser.reject(); });
  dialog.Click("1079");
  EXPECT_TRUE(TemporaryDownloads().empty());
  EXPECT_TRUE(boxes_.empty());

  // The device fails the request: no file dialog, text 178.
  Faults().Set("/watchpost.htm", devicesim::Fault::WithStatus(500));
  // No answer is arranged this time, as the failed request must end in a message box without a
  // file dialog.
  dialog.Click("1079");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, u"Failed to access a file stored in Deskharbor.");
  EXPECT_TRUE(TemporaryDownloads().empty());
}

TEST_F(EventDlgTest, AQuitDuringTheDownloadEndsTheSaveWithoutItsFileDialogOrFile) {
  OpenEventDlg dialog(Notice("D3"), entries_, entryID_);
  // The answer comes long after the quit's timer, even on a loaded machine.
  Faults().Set("/watchpost.htm", devicesim::Fault::Delay(std::chrono::seconds(2)));
  bool offered = false;
  // The file dialog is not expected. Should it open all the same, this notes it and closes it, so
  // the test fails instead of hanging.
  WhenModal<QFileDialog>(dialog, [&](QFileDialog& chooser) {
    offered = true;
    chooser.reject();
  });
  // The quit is posted after 50 ms and the device answers after 2 s, so the quit falls into the
  // download's wait.
  QTimer::singleShot(50, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
  dialog.Click("1079");
  QTest::qWait(100);  // the quit posted again is taken by the test's application
  EXPECT_FALSE(offered);
  EXPECT_TRUE(TemporaryDownloads().empty());
  EXPECT_TRUE(boxes_.empty());
}

// Counts the paint events a widget gets while `counting` is on.
class PaintCounter : public QObject {
 public:
  // The flag is held by reference: the caller switches counting on and off through its own
  // variable, which has to outlive the counter.
  PaintCounter(QWidget& widget, const bool& counting) : counting_(counting) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  // Sees the events of the watched widget itself, not those of its children. Returning false lets
  // them go on, so painting is counted but not stopped.
  bool eventFilter(QObject*, QEvent* event) override {
    if (counting_ && event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  const bool& counting_;
};

TEST_F(EventDlgTest, TheDownloadsWaitServesTimersAndPaintingButNoClickOnTheDialog) {
  OpenEventDlg dialog(Notice("D3"), entries_, entryID_);
  Faults().Set("/watchpost.htm", devicesim::Fault::Delay(std::chrono::milliseconds(500)));
  int choosers = 0;
  QTimer answerer;
  // WhenModal stops after its first dialog. This timer keeps running, so a second file dialog
  // would be counted as well as closed.
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      ++choosers;
      chooser->reject();
    }
  });
  answerer.start(10);
  bool saving = false;
  bool timerRanInWait = false;
  const PaintCounter painted(dialog, saving);
  // A zero timer fires once events are next processed, which is the download's wait inside the
  // click below. Had it run outside that wait, `saving` would be false and timerRanInWait would
  // stay false. The update() asks for the paint that is counted, and the three clicks must have no
  // effect.
  QTimer::singleShot(0, &dialog, [&] {
    timerRanInWait = saving;
    dialog.update();
    for (const char* name : {"1079", "1078", "1130"}) dialog.Click(name);
  });
  saving = true;
  dialog.Click("1079");
  saving = false;
  EXPECT_TRUE(timerRanInWait);
  EXPECT_GT(painted.paints, 0);
  EXPECT_EQ(choosers, 1);
  const auto logged = Log().ForPath("/watchpost.htm");
  // One request and one file dialog belong to the first click. A click let through in the wait
  // would have added a request, a deletion or a second file dialog.
  ASSERT_EQ(logged.size(), 1u) << "no second save, no print";
  EXPECT_EQ(logged[0].target, "/watchpost.htm?IFM=1&DC=D3&UN=alice&ISR=0");
  EXPECT_EQ(GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.deletions.size(); }), 0u);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(TemporaryDownloads().empty());
}

TEST_F(EventDlgTest, DeleteAsksOnlyWithTheSettingAndReportsRefusals) {
  struct Case {
    bool deleteMsg;
    int answer;
    std::optional<int> fault;
    std::size_t deletions;
    std::vector<std::u16string> texts;
    int result;
  };
  // The cases in order: no question asked; asked and declined; asked and confirmed; refused by the
  // device with 403; failed with 500. The last two have different texts.
  const Case cases[] = {
      {false, IDOK, std::nullopt, 1, {}, QDialog::Accepted},
      {true, IDNO, std::nullopt, 0, {u"Do you want to delete the document?"}, -1},
      {true, IDYES, std::nullopt, 1, {u"Do you want to delete the document?"}, QDialog::Accepted},
      {false, IDOK, 403, 0, {u"There is not authority to delete."}, -1},
      {false, IDOK, 500, 0, {u"Failed to access a file stored in Deskharbor."}, -1},
  };
  for (const Case& c : cases) {
    SetEntrySettings(false, c.deleteMsg);
    // An earlier case may have deleted D1, as the first one does, so it is added for each case.
    // The record of deletions is emptied for the same reason, which makes the count below that of
    // one case.
    devicesim::AddDocument(GetDevice(), {"D1", "alice", "image/tiff", "tiff bytes", false});
    GetDevice().Update([](devicesim::DeviceState& state) { state.informationServer.deletions.clear(); });
    OpenEventDlg dialog(Notice("D1"), entries_, entryID_);
    // -1 is neither Accepted (1) nor Rejected (0), so finding it afterwards shows that the click
    // did not close the dialog.
    dialog.setResult(-1);
    boxes_.clear();
    boxAnswer_ = c.answer;
    if (c.fault) Faults().Set("/watchpost.htm", devicesim::Fault::WithStatus(*c.fault));
    dialog.Click("1130");
    // Cleared at once, or the fault would still be set when the next case runs.
    Faults().Clear("/watchpost.htm");
    std::vector<std::u16string> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, c.texts) << c.deleteMsg << " " << c.answer;
    EXPECT_EQ(GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.deletions.size(); }),
              c.deletions);
    EXPECT_EQ(dialog.result(), c.result);
  }
}

}  // namespace
}  // namespace Watchpost::UI::testing
