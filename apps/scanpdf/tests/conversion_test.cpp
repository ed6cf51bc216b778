// The conversion run end to end: the progress dialog offscreen, the worker downloading from the
// simulated device over HTTP and over USB, the real encoders writing the output. Failures and
// Cancel at each state end the dialog without "Saved successfully"; nothing hangs.
#include "pagemill/conversion.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pagecodec_testing/page_fixtures.h"
#include "pagemill_testing.h"
#include "pagecodec_testing/pdf_readers.h"
#include "pagemill/convertor.h"
#include "pagemill/libraries.h"
#include "pagemill/message_boxes.h"
#include "pagemill/pagemill_app.h"
#include "pagemill/scan_box_client.h"
#include "pagemill/settings.h"
#include "pagemill/work_folders.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;
using devicesim::BoxDocument;
using devicesim::BoxFolder;
using devicesim::BoxPage;
using pagecodec_testing::Bitmap;

using pagemill_testing::ColourPage;
using pagemill_testing::JpegPage;
using pagemill_testing::MonoPage;
using pagemill_testing::TiffPage;

constexpr std::uint32_t kMono = 0x101, kColour = 0x102, kOnePage = 0x103, kShort = 0x104, kBroken = 0x105,
                        kHuge = 0x106;

devicesim::ScanBox SampleBox() {
  BoxFolder folder{.folderId = 0x10, .name = "Scans"};
  BoxDocument mono{.fileId = kMono, .name = "Mono"};
  for (int n = 1; n <= 5; ++n) mono.pages.push_back(TiffPage(n));
  BoxDocument colour{.fileId = kColour, .name = "Colour", .imageFormat = 1};
  for (int n = 1; n <= 4; ++n) colour.pages.push_back(JpegPage(n));
  BoxDocument one{.fileId = kOnePage, .name = "One", .pages = {TiffPage(1)}};
  BoxDocument shortOne{.fileId = kShort, .name = "Short", .pages = mono.pages, .listedPages = 3};
  shortOne.pages.resize(2);  // page 3 cannot be downloaded
  BoxDocument broken{.fileId = kBroken, .name = "Broken", .pages = {BoxPage{"not a page", 64, 80, 200, 200}}};
  BoxDocument huge{.fileId = kHuge, .name = "Huge", .pages = {TiffPage(1)}, .listedPages = 10000};
  folder.documents = {mono, colour, one, shortOne, broken, huge};
  devicesim::ScanBox box;
  box.rootName = "Box";
  box.folders = {folder};
  return box;
}

// Holds the device's answer to one request until the test opens it (at most half a minute, so a
// test that fails never hangs).
class Gate {
 public:
  void HoldFor(std::string text) {
    std::lock_guard lock(mutex_);
    holdFor_ = std::move(text);
  }
  void Open() {
    std::lock_guard lock(mutex_);
    holdFor_.clear();
    changed_.notify_all();
  }
  void Pass(const std::string& body) {
    std::unique_lock lock(mutex_);
    if (holdFor_.empty() || body.find(holdFor_) == std::string::npos) return;
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return holdFor_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string holdFor_;
};

// What the test saw of the progress dialog: every bar value with the text beside it.
struct Observed {
  std::vector<int> values;
  std::vector<QString> texts;
  bool okEnabled = false;
  // What the mnemonic and cut-text checks found in the dialog of a run that ended well.
  std::vector<std::string> faults;
};

// The owner of the runs: watches its progress dialog from the moment it is shown, presses OK
// once the run ended well, and hands each bar value to the test.
class TestOwner : public CConvertDlg {
 public:
  std::function<void(CProgressDlg&, int)> onValue;
  Observed seen;

 protected:
  void childEvent(QChildEvent* event) override {
    auto* dialog = dynamic_cast<CProgressDlg*>(event->child());
    if (event->polished() && dialog != nullptr) Watch(*dialog);
    CConvertDlg::childEvent(event);
  }

 private:
  void Watch(CProgressDlg& dialog) {
    // Value 0: the dialog is up, before any page.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
      if (onValue) onValue(dialog, 0);
    });
    auto* bar = dialog.findChild<QProgressBar*>("5001");
    QObject::connect(bar, &QProgressBar::valueChanged, &dialog, [this, &dialog](int value) {
      // The dialog as it is when the bar moves (the text and OK are set before it).
      auto* ok = dialog.findChild<QPushButton*>("5201");
      seen.values.push_back(value);
      seen.texts.push_back(dialog.findChild<QLabel*>("5101")->text());
      seen.okEnabled = seen.okEnabled || ok->isEnabled();
      QTimer::singleShot(0, &dialog, [this, &dialog, ok, value] {
        if (onValue) onValue(dialog, value);
        if (ok->isEnabled()) {
          platform_testing::SaveScreenshot(dialog, "pagemill_progress_saved");
          for (auto& found : {platform_testing::MnemonicFaults(dialog), platform_testing::CutTextFaults(dialog)})
            seen.faults.insert(seen.faults.end(), found.begin(), found.end());
          ok->click();
        }
      });
    });
  }
};

class ConversionTest : public pagemill_testing::DeviceTest {
 protected:
  devicesim::ScanBox Box() const override { return SampleBox(); }
  void Configure(devicesim::Simulator& simulator) override {
    DeviceTest::Configure(simulator);
    // Every scan box command passes the gate first, over both transports.
    devicesim::Route gated = *simulator.Routes().Find("POST", "/ScanBox.cgi");
    gated.handler = [original = gated.handler, gate = gate_](const devicesim::Request& request,
                                                             devicesim::Device& device) {
      gate->Pass(request.body);
      return original(request, device);
    };
    simulator.Routes().Add(gated);
  }
  void SetUp() override {
    DeviceTest::SetUp();
    ScanBoxClient client(Device(), Libraries().xml, Libraries().stillImage);
    std::vector<std::u16string> names;
    ASSERT_EQ(client.ListRoot(names), 1);
    int error = 0;
    ASSERT_EQ(client.ListFolder(0, 1, u"", error), 1) << error;
    for (int i = 0; i < client.Tables().documentCount; ++i) index_[client.Tables().documents[i].fileId] = i;
    output_ = platform_testing::CurrentRoot() / "Saved";
    fs::create_directories(output_);
  }
  void TearDown() override {
    gate_->Open();
    DeviceTest::TearDown();
  }

  // A converter of the document's colour and `type` onto `name` in the output folder.
  std::unique_ptr<IConvertor> Convertor(bool blackAndWhite, int type, const std::string& name, int first, int last) {
    std::unique_ptr<IConvertor> convertor;
    EXPECT_NE(CreateConvertor(blackAndWhite, type, convertor), nullptr);
    EXPECT_EQ(convertor->Open(output_, name), 0);
    EXPECT_EQ(convertor->SetDestinationFolder(GetWorkFolders().save), 0);
    EXPECT_EQ(convertor->SetOptions(first, last), 0);
    return convertor;
  }
  bool Run(std::uint32_t fileId, IConvertor& convertor) {
    return StartConversion(owner_, index_.at(fileId), convertor);
  }
  // The pages whose image information the device was asked for, in order.
  std::vector<int> PagesAsked() {
    std::vector<int> pages;
    for (const ImageInfoRequest& request : ImageInfoRequests()) pages.push_back(request.page);
    return pages;
  }
  bool SaveFolderEmpty() { return fs::is_empty(GetWorkFolders().save); }
  bool NothingSucceeded() {
    return !owner_.seen.okEnabled && std::find(owner_.seen.texts.begin(), owner_.seen.texts.end(),
                                               QString("Saved successfully")) == owner_.seen.texts.end();
  }

  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  TestOwner owner_;
  std::map<std::uint32_t, int> index_;
  fs::path output_;
  pagemill_testing::BoxRecorder boxes_;
};

TEST_P(ConversionTest, TheWaitCursorShowsOnTheGuiThreadWhileACommandRunsOnAnother) {
  SetScanBoxBusyCursor(ShowWaitCursor);
  gate_->HoldFor("LIST");
  std::thread worker([&] {
    ScanBoxClient client(Device(), Libraries().xml, Libraries().stillImage);
    std::vector<std::u16string> names;
    client.ListRoot(names);
  });
  const auto waiting = [] {
    return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  };
  EXPECT_TRUE(QTest::qWaitFor(waiting, 10000));
  gate_->Open();
  worker.join();
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::overrideCursor() == nullptr; }, 10000));
  SetScanBoxBusyCursor({});
}

TEST_P(ConversionTest, SavesTheChosenPagesInOrderAfterTheUsersOk) {
  auto pdf = Convertor(true, kConvertPdf, "scan.pdf", 2, 4);
  ASSERT_TRUE(Run(kMono, *pdf));
  // Page n of the last page 4 is 90 * n / 4 of the bar; the end fills it.
  EXPECT_EQ(owner_.seen.values, (std::vector<int>{45, 67, 90, 100}));
  EXPECT_EQ(owner_.seen.texts.back(), "Saved successfully");
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(PagesAsked(), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(SaveFolderEmpty());
  // Poppler's pdfimages finds the pages 2, 3 and 4 as the device kept them.
  std::vector<std::string> extensions;
  const auto images = pagecodec_testing::PdfImages(output_ / "scan.pdf", &extensions);
  ASSERT_EQ(images.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Bitmap page = MonoPage(i + 2);
    const Bitmap read = pagecodec_testing::ReadPbm(images[static_cast<std::size_t>(i)]);
    EXPECT_EQ(read.width, page.width) << i;
    EXPECT_EQ(read.rows, page.rows) << i;
  }

  auto tiff = Convertor(true, kConvertTiff, "scan.tif", 1, 5);
  ASSERT_TRUE(Run(kMono, *tiff));
  const auto pages = pagecodec_testing::ReadTiffPages(output_ / "scan.tif");
  ASSERT_EQ(pages.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)].rows, MonoPage(i + 1).rows) << i;

  auto jpeg = Convertor(false, kConvertJpeg, "scan.jpg", 2, 4);
  ASSERT_TRUE(Run(kColour, *jpeg));
  for (int page = 2; page <= 4; ++page)
    EXPECT_EQ(pagecodec_testing::ReadFile(output_ / ("scan-" + std::to_string(page) + ".jpg")), ColourPage(page))
        << page;
}

TEST_P(ConversionTest, OnePageShowsNinetyThenSavedSuccessfully) {
  auto pdf = Convertor(true, kConvertPdf, "one.pdf", 1, 1);
  ASSERT_TRUE(Run(kOnePage, *pdf));
  EXPECT_EQ(owner_.seen.values, (std::vector<int>{90, 100}));
  EXPECT_EQ(owner_.seen.texts, (std::vector<QString>{"Now Saving Document(s)", "Saved successfully"}));
  EXPECT_EQ(owner_.seen.faults, std::vector<std::string>{});
}

TEST_P(ConversionTest, CancelDuringAPageEndsAfterItWithoutMessageOrOutput) {
  struct Case {
    int page;  // held at the device until Cancel was pressed
    int shownBefore;
  };
  // The bar shows 90 * (page - 1) / 5 while the page is on its way; 0 before the first.
  const Case cases[] = {{1, 0}, {3, 36}, {5, 72}};
  for (const Case& c : cases) {
    Log().Clear();
    owner_.seen = {};
    boxes_.shown.clear();
    gate_->HoldFor("<PAGE>" + std::to_string(c.page) + "</PAGE>");
    owner_.onValue = [this, c](CProgressDlg& dialog, int value) {
      if (value != c.shownBefore) return;
      dialog.findChild<QPushButton*>("5202")->click();
      EXPECT_FALSE(dialog.findChild<QPushButton*>("5202")->isEnabled());
      gate_->Open();
    };
    auto pdf = Convertor(true, kConvertPdf, "cancelled.pdf", 1, 5);
    EXPECT_FALSE(Run(kMono, *pdf)) << c.page;
    std::vector<int> asked;
    for (int page = 1; page <= c.page; ++page) asked.push_back(page);
    EXPECT_EQ(PagesAsked(), asked) << c.page;  // the held page completes, no other follows
    EXPECT_TRUE(boxes_.shown.empty()) << c.page;
    EXPECT_FALSE(fs::exists(output_ / "cancelled.pdf")) << c.page;
    EXPECT_TRUE(SaveFolderEmpty()) << c.page;
    EXPECT_TRUE(NothingSucceeded()) << c.page;
  }
}

TEST_P(ConversionTest, FailuresShowTheirMessageAndCloseTheDialog) {
  struct Case {
    std::uint32_t fileId;
    int last;
    std::u16string text;
    std::u16string caption;
    bool saveFolderEmpty;
  };
  const Case cases[] = {
      {kShort, 3, u"Unable to download the file.", u"Communication", false},  // the pages so far stay
      // A page file that does not decode came damaged: a failed download too.
      {kBroken, 1, u"Unable to download the file.", u"Communication", false},
      // A count the page fields cannot hold is refused before any download, never "saved".
      {kHuge, 10000, u"Failed to save the file.", u"Save", true},
  };
  for (const Case& c : cases) {
    boxes_.shown.clear();
    owner_.seen = {};
    Log().Clear();
    auto pdf = Convertor(true, kConvertPdf, "failed.pdf", 1, c.last);
    EXPECT_FALSE(Run(c.fileId, *pdf)) << c.fileId;
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.fileId;
    EXPECT_EQ(boxes_.shown[0].text, c.text) << c.fileId;
    EXPECT_EQ(boxes_.shown[0].caption, c.caption) << c.fileId;
    EXPECT_EQ(boxes_.shown[0].type, MB_ICONERROR) << c.fileId;
    EXPECT_TRUE(NothingSucceeded()) << c.fileId;
    EXPECT_FALSE(fs::exists(output_ / "failed.pdf")) << c.fileId;
    EXPECT_EQ(SaveFolderEmpty(), c.saveFolderEmpty) << c.fileId;
    if (c.fileId == kHuge) {
      EXPECT_TRUE(PagesAsked().empty());
    }
  }
}

TEST_P(ConversionTest, TargetsAreConfirmedBeforeAnyDownload) {
  // An existing file asks; Cancel refuses, OK accepts.
  pagecodec_testing::WriteFile(output_ / "old.pdf", "old");
  auto pdf = Convertor(true, kConvertPdf, "old.pdf", 1, 1);
  boxes_.answer = IDCANCEL;
  EXPECT_FALSE(ConfirmSaveTargets(*pdf, &owner_));
  boxes_.answer = IDOK;
  EXPECT_TRUE(ConfirmSaveTargets(*pdf, &owner_));
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].text, u"The file already exists. Replace existing file?");
  EXPECT_EQ(boxes_.shown[0].type, MB_ICONWARNING | MB_OKCANCEL);
  EXPECT_EQ(pagecodec_testing::ReadFile(output_ / "old.pdf"), "old");

  // A folder that takes no file (not even for the super-user).
  boxes_.shown.clear();
  std::unique_ptr<IConvertor> locked;
  CreateConvertor(true, kConvertPdf, locked);
  ASSERT_EQ(locked->Open(fs::path("/proc"), "scan.pdf"), 0);
  EXPECT_FALSE(ConfirmSaveTargets(*locked, &owner_));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, u"Unable to access folder.");
  EXPECT_EQ(boxes_.shown[0].caption, u"Save");

  // A new file in a writable folder asks nothing.
  boxes_.shown.clear();
  auto fresh = Convertor(false, kConvertJpeg, "new.jpg", 1, 3);
  EXPECT_TRUE(ConfirmSaveTargets(*fresh, &owner_));
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(PagesAsked().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, ConversionTest, ::testing::Bool(), pagemill_testing::TransportName);

}  // namespace
}  // namespace pagemill
