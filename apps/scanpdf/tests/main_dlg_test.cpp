// The main dialog offscreen against the simulated device, over HTTP and over USB: saves end to
// end in advanced mode (the output judged by poppler and libtiff), deletions, the page range and
// password edge cases, simple mode's walk through the box, and both modes' pictures.
#include "pagemill/main_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devicesim_testing/cut_pages.h"
#include "gui_testing/gui_testing.h"
#include "pagecodec_testing/page_fixtures.h"
#include "pagemill_testing.h"
#include "pagemill/convertor.h"
#include "pagemill/file_dialogs.h"
#include "pagemill/libraries.h"
#include "pagemill/message_boxes.h"
#include "pagemill/work_folders.h"
#include "pagecodec_testing/pdf_readers.h"
#include "platform/program_store.h"
#include "platform/text.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;
using devicesim::BoxDocument;
using devicesim::BoxFolder;
using devicesim::BoxPage;
using gui_testing::Child;
using pagecodec_testing::Bitmap;

using pagemill_testing::ColourPage;
using pagemill_testing::JpegPage;
using pagemill_testing::MonoPage;
using pagemill_testing::TiffPage;

devicesim::ScanBox SampleBox() {
  BoxFolder scans{.folderId = 0x10, .name = "Scans"};
  BoxDocument mono{.fileId = 0x101, .name = "Mono", .timestamp = "2011/06/30 17:05:09"};
  for (int n = 1; n <= 5; ++n) mono.pages.push_back(TiffPage(n));
  BoxDocument colour{.fileId = 0x102, .name = "Colour", .timestamp = "2011/07/01 08:00:00", .imageFormat = 1};
  for (int n = 1; n <= 4; ++n) colour.pages.push_back(JpegPage(n));
  BoxDocument old{.fileId = 0x103, .name = "Old", .timestamp = "2010/01/02 03:04:05", .pages = {TiffPage(1)}};
  scans.documents = {mono, colour, old};
  BoxFolder locked{.folderId = 0x2A,
                   .name = "Locked",
                   .attribute = devicesim::kBoxShown | devicesim::kBoxProtected,
                   .password = "1234"};
  locked.documents.push_back(BoxDocument{.fileId = 0x2A1, .name = "Secret", .pages = {TiffPage(2)}});
  devicesim::ScanBox box;
  box.rootName = "Box";
  box.folders = {scans, locked};
  return box;
}

class MainDlgTest : public pagemill_testing::DeviceTest {
 protected:
  devicesim::ScanBox Box() const override { return SampleBox(); }
  void SetUp() override {
    DeviceTest::SetUp();
    output_ = platform_testing::CurrentRoot() / "Saved";
    fs::create_directories(output_);
    SettingInfo settings;
    settings.machineName = u"Office";
    settings.folderPath = platform::Utf8ToWide(output_.string());
    settings.deleteFile = 0;
    SetSettingInfo(settings);
    previousFile_ = SetFileDialogHook([this](const FileDialogRequest& request) -> std::optional<FileDialogAnswer> {
      asked_.push_back(request);
      if (answers_.empty()) return std::nullopt;
      FileDialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    SetFileDialogHook(previousFile_);
    DeviceTest::TearDown();
  }

  // The dialog as start-up leaves it: the device's root listed by the selection.
  std::unique_ptr<CMainDlg> Dialog() {
    std::vector<std::u16string> names;
    EXPECT_EQ(ScanBoxClient(GetMfpInfo(), Libraries().xml, Libraries().stillImage).ListRoot(names), 1);
    return std::make_unique<CMainDlg>(settings_);
  }
  static QTreeWidgetItem* Folder(CMainDlg& dialog, const QString& name) {
    auto* tree = Child<QTreeWidget>(&dialog, "1211");
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static void ChooseRow(CMainDlg& dialog, const QString& name) {
    auto* list = Child<QTreeWidget>(&dialog, "1201");
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    list->setCurrentItem(found.front());
  }
  static QStringList Rows(CMainDlg& dialog) {
    QStringList rows;
    auto* list = Child<QTreeWidget>(&dialog, "1201");
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
    return rows;
  }
  // Opens the folder as a click on it does (the listing is done when OpenFolder returns): the rows
  // listed, then each message shown meanwhile, so a listing that failed says why.
  std::vector<std::string> OpenedRows(CMainDlg& dialog, const QString& folder) {
    const std::size_t before = boxes_.shown.size();
    dialog.OpenFolder(Folder(dialog, folder));
    std::vector<std::string> rows;
    for (const QString& row : Rows(dialog)) rows.push_back(row.toStdString());
    for (std::size_t i = before; i < boxes_.shown.size(); ++i)
      rows.push_back("message: " + platform::WideToUtf8(boxes_.shown[i].text));
    return rows;
  }
  static void PageRange(CMainDlg& dialog, const char* first, const char* last) {
    Child<QRadioButton>(&dialog, "1303")->setChecked(true);
    Child<QLineEdit>(&dialog, "1001")->setText(first);
    Child<QLineEdit>(&dialog, "1002")->setText(last);
  }
  // The file ids whose page information was asked for, in order, once each.
  std::vector<std::string> DocumentsDownloaded() {
    std::vector<std::string> ids;
    for (const ImageInfoRequest& request : ImageInfoRequests())
      if (ids.empty() || ids.back() != request.fileId) ids.push_back(request.fileId);
    return ids;
  }
  FileDialogAnswer SaveAs(const std::string& name, int type) {
    return {platform::Utf8ToWide((output_ / name).string()), type};
  }

  PagemillSettings settings_{platform_testing::CurrentRoot() / "setting" / "Pagemill.ini"};
  fs::path output_;
  pagemill_testing::BoxRecorder boxes_;
  std::vector<FileDialogRequest> asked_;
  std::vector<FileDialogAnswer> answers_;
  FileDialogHook previousFile_;
};

// The dialog in its mode: no label shows its `&`, and each mnemonic reaches its control.
TEST_P(MainDlgTest, MnemonicsReachTheirControls) {
  auto dialog = Dialog();
  for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << fault;
}

TEST_P(MainDlgTest, AdvancedSavesEndToEnd) {
  pagemill_testing::OkWhenSaved ok;
  auto dialog = Dialog();
  EXPECT_EQ(dialog->Mode(), kAdvancedMode);
  ASSERT_NE(Folder(*dialog, "Scans"), nullptr);
  EXPECT_EQ(OpenedRows(*dialog, "Scans"),
            (std::vector<std::string>{"Old", "Colour", "Mono"}));  // the table's last document first

  // PDF of pages 2 to 4: poppler finds them in order.
  ChooseRow(*dialog, "Mono");
  EXPECT_EQ(Child<QLabel>(dialog.get(), "1701")->text(), "5page(s)");
  PageRange(*dialog, "2", "4");
  answers_ = {SaveAs("scan", 1)};
  dialog->AdvancedSave();
  ASSERT_TRUE(boxes_.shown.empty()) << platform::WideToUtf8(boxes_.shown.front().text);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].selectedType, 1);
  EXPECT_EQ(asked_[0].initialFolder, platform::Utf8ToWide(output_.string()));
  const auto images = pagecodec_testing::PdfImages(output_ / "scan.pdf", nullptr);
  ASSERT_EQ(images.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(pagecodec_testing::ReadPbm(images[static_cast<std::size_t>(i)]).rows, MonoPage(i + 2).rows) << i;

  // The whole document as TIFF: "scan" with the second type becomes scan.tif.
  Child<QRadioButton>(dialog.get(), "1301")->setChecked(true);
  answers_ = {SaveAs("scan", 2)};
  dialog->AdvancedSave();
  const auto pages = pagecodec_testing::ReadTiffPages(output_ / "scan.tif");
  ASSERT_EQ(pages.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)].rows, MonoPage(i + 1).rows) << i;

  // JPEG copies of pages 2 to 4 of the colour document; a first answer no converter takes is
  // asked again.
  ChooseRow(*dialog, "Colour");
  PageRange(*dialog, "2", "4");
  answers_ = {SaveAs("colour.tif", 3), SaveAs("colour.jpg", 2)};
  dialog->AdvancedSave();
  for (int page = 2; page <= 4; ++page)
    EXPECT_EQ(pagecodec_testing::ReadFile(output_ / ("colour-" + std::to_string(page) + ".jpg")), ColourPage(page));
  EXPECT_FALSE(fs::exists(output_ / "colour-1.jpg"));

  // Delete after save: the document leaves the device and the list.
  Child<QCheckBox>(dialog.get(), "1102")->setChecked(true);
  ChooseRow(*dialog, "Old");
  Child<QRadioButton>(dialog.get(), "1301")->setChecked(true);
  answers_ = {SaveAs("old.pdf", 1)};
  dialog->AdvancedSave();
  EXPECT_TRUE(fs::exists(output_ / "old.pdf"));
  EXPECT_EQ(Rows(*dialog), (QStringList{"Colour", "Mono"}));
  // And from the context menu.
  ChooseRow(*dialog, "Colour");
  dialog->DeleteChosenDocument();
  EXPECT_EQ(Rows(*dialog), QStringList{"Mono"});
  GetDevice().Update([](devicesim::DeviceState& state) {
    EXPECT_EQ(state.scanBox.FindDocument(0x103), nullptr);
    EXPECT_EQ(state.scanBox.FindDocument(0x102), nullptr);
    EXPECT_NE(state.scanBox.FindDocument(0x101), nullptr);
  });
  EXPECT_TRUE(boxes_.shown.empty());
}

// A page whose data ended early is a download that failed: "Unable to download the file.", nothing
// is written, and with delete after save on the document stays on the device.
TEST_P(MainDlgTest, ADocumentWithAPageCutShortIsNeitherSavedNorDeleted) {
  using devicesim::PageCoding;
  using devicesim::testing::CutJpeg;
  using devicesim::testing::CutTiffStrip;
  pagemill_testing::OkWhenSaved ok;
  const Bitmap bitmap = MonoPage(2);
  const auto devicePage = [&](PageCoding coding) {
    const auto file = platform_testing::CurrentRoot() / "cut.tif";
    pagecodec_testing::WriteDevicePage(file, bitmap, coding);
    return CutTiffStrip(pagecodec_testing::ReadFile(file), 40);
  };
  const std::string jpeg = ColourPage(1);
  const struct {
    const char* name;
    BoxPage cut;
    int imageFormat;
    const char* saveAs;
    int type;
  } cases[] = {
      {"Cut T.6", {devicePage(PageCoding::Mmr), 80, 88, 200, 200}, 0, "t6.pdf", 1},
      {"Cut MH", {devicePage(PageCoding::Mh), 80, 88, 200, 200}, 0, "mh.tif", 2},
      {"Cut JBIG", {devicePage(PageCoding::Jbig), 80, 88, 200, 200}, 0, "jbig.pdf", 1},
      {"Cut JPEG", {CutJpeg(jpeg, jpeg.size() * 2 / 3), 120, 41, 150, 150}, 1, "colour.jpg", 2},
  };
  std::uint32_t fileId = 0x1C0;
  GetDevice().Update([&](devicesim::DeviceState& state) {
    for (const auto& c : cases) {
      const BoxPage first = c.imageFormat != 0 ? JpegPage(1) : TiffPage(1);
      state.scanBox.folders[0].documents.push_back(
          BoxDocument{.fileId = fileId++, .name = c.name, .imageFormat = c.imageFormat, .pages = {first, c.cut}});
    }
  });
  auto dialog = Dialog();
  OpenedRows(*dialog, "Scans");
  Child<QCheckBox>(dialog.get(), "1102")->setChecked(true);
  fileId = 0x1C0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.shown.clear();
    ChooseRow(*dialog, c.name);
    Child<QRadioButton>(dialog.get(), "1301")->setChecked(true);
    answers_ = {SaveAs(c.saveAs, c.type)};
    dialog->AdvancedSave();
    EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"Unable to download the file."});
    EXPECT_TRUE(fs::is_empty(output_));
    GetDevice().Read([&](const devicesim::DeviceState& state) {
      EXPECT_NE(const_cast<devicesim::ScanBox&>(state.scanBox).FindDocument(fileId), nullptr);
      return 0;
    });
    ++fileId;
  }
}

TEST_P(MainDlgTest, AdvancedEdgeCases) {
  auto dialog = Dialog();
  EXPECT_EQ(OpenedRows(*dialog, "Scans"), (std::vector<std::string>{"Old", "Colour", "Mono"}));
  answers_ = {};
  dialog->AdvancedSave();  // no document chosen
  ChooseRow(*dialog, "Mono");
  PageRange(*dialog, "2", "1");
  dialog->AdvancedSave();
  PageRange(*dialog, "1", "6");
  dialog->AdvancedSave();
  EXPECT_EQ(boxes_.Texts(),
            (std::vector<std::u16string>{u"No document to save selected.", u"The page number you entered is invalid.",
                                         u"The page number you entered is invalid."}));
  EXPECT_TRUE(asked_.empty());

  // The preview of page 2 fills the picture's height, centred across.
  Child<QCheckBox>(dialog.get(), "1101")->setChecked(true);
  Child<QPushButton>(dialog.get(), "1504")->click();
  EXPECT_EQ(Child<QLineEdit>(dialog.get(), "1003")->text(), "2");
  // A page typed past the count is the last; Enter goes there and saves nothing.
  auto* pageEdit = Child<QLineEdit>(dialog.get(), "1003");
  pageEdit->setText("9");
  QTest::keyClick(pageEdit, Qt::Key_Return);
  EXPECT_EQ(pageEdit->text(), "5");
  EXPECT_EQ(boxes_.shown.size(), 3u);  // no Save ran (it would have refused the range again)
  Child<QPushButton>(dialog.get(), "1503")->click();
  Child<QPushButton>(dialog.get(), "1503")->click();
  Child<QPushButton>(dialog.get(), "1503")->click();
  EXPECT_EQ(pageEdit->text(), "2");
  const QWidget* picture = Child<QWidget>(dialog.get(), "1401");
  const Bitmap page = MonoPage(2);
  EXPECT_EQ(dialog->PreviewRect(), FitPreview(static_cast<int>(page.width), static_cast<int>(page.height),
                                              picture->width(), picture->height()));
  dialog->show();
  platform_testing::SaveScreenshot(*dialog, "pagemill_main_advanced");

  // A saved password the device refuses is no longer offered: the next opening asks.
  boxes_.shown.clear();
  SetPasswordInfo({u"9999", 1});
  dialog->SwitchMode(kSimpleMode);  // takes the current records
  dialog->SwitchMode(kAdvancedMode);
  boxes_.shown.clear();
  int asked = 0;
  dialog->OpenFolder(Folder(*dialog, "Locked"));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"Authentication failed. (Error Code: 807)"});
  EXPECT_EQ(GetPasswordInfo().savePassword, 0);
  gui_testing::OnModal("CPasswordDlg", [&](QWidget* password) {
    ++asked;
    Child<QLineEdit>(password, "6001")->setText("1234");
    Child<QPushButton>(password, "6201")->click();
  });
  EXPECT_EQ(OpenedRows(*dialog, "Locked"), std::vector<std::string>{"Secret"});
  EXPECT_EQ(asked, 1);

  // Simple Mode chosen in the basic settings waits for the next start.
  {
    const pagemill_testing::ModalWatch settings("CBasicSettingDlg", [](QWidget* basic) {
      Child<QRadioButton>(basic, "4406")->setChecked(true);
      Child<QPushButton>(basic, "4502")->click();
    });
    dialog->BasicSettings();
  }
  EXPECT_EQ(GetSettingInfo().simpleMode, 1);
  EXPECT_EQ(dialog->Mode(), kAdvancedMode);
  EXPECT_EQ(Dialog()->Mode(), kSimpleMode);
}

TEST_P(MainDlgTest, SelectMfpTakesTheNewDeviceOrLeavesAll) {
  auto dialog = Dialog();
  auto* tree = Child<QTreeWidget>(dialog.get(), "1211");
  {
    const pagemill_testing::ModalWatch cancel("CSelectMfpDlg",
                                              [](QWidget* select) { Child<QPushButton>(select, "3203")->click(); });
    dialog->SelectMfp();
  }
  EXPECT_EQ(GetMfpInfo(), Device());
  {
    // The device typed by its address: the network side of the simulator, whatever the test's.
    const pagemill_testing::ModalWatch typed("CSelectMfpDlg", [this](QWidget* select) {
      Child<QCheckBox>(select, "3101")->setChecked(true);
      Child<QLineEdit>(select, "3001")->setText("127.0.0.1");
      Child<QLineEdit>(select, "3002")->setText(QString::number(HttpPort()));
      Child<QPushButton>(select, "3202")->click();
    });
    dialog->SelectMfp();
  }
  EXPECT_EQ(GetMfpInfo().isUSB, 0);
  EXPECT_EQ(GetMfpInfo().isSpecifiedIPAddress, 1);
  EXPECT_EQ(GetSettingInfo().machineName, u"127.0.0.1");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(OpenedRows(*dialog, "Scans"), (std::vector<std::string>{"Old", "Colour", "Mono"}));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_P(MainDlgTest, SimpleModeSavesNewestFirstAndThenHasNothing) {
  pagemill_testing::OkWhenSaved ok;
  SettingInfo settings = GetSettingInfo();
  settings.simpleMode = 1;
  settings.boxIndex = 1;
  settings.monoFormat = 1;  // TIFF
  SetSettingInfo(settings);
  auto dialog = Dialog();
  EXPECT_EQ(dialog->Mode(), kSimpleMode);
  EXPECT_EQ(Child<QLabel>(dialog.get(), "2202")->text(), "Scans");
  EXPECT_EQ(Child<QLabel>(dialog.get(), "2203")->text(), "Colour");
  EXPECT_EQ(Child<QLabel>(dialog.get(), "2208")->text(), "PDF");
  dialog->show();
  platform_testing::SaveScreenshot(*dialog, "pagemill_main_simple");
  Log().Clear();
  for (int save = 0; save < 4; ++save) {
    dialog->SimpleSave();
    // Outputs are named by the second: move each away before the next.
    for (const auto& entry : fs::directory_iterator(output_))
      fs::rename(entry.path(), output_.parent_path() / (std::to_string(save) + entry.path().extension().string()));
  }
  EXPECT_EQ(DocumentsDownloaded(), (std::vector<std::string>{"00000102", "00000101", "00000103"}));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"No document to save selected."});
  EXPECT_EQ(pagecodec_testing::ReadTiffPages(output_.parent_path() / "1.tif").size(), 5u);
  EXPECT_TRUE(Child<QLabel>(dialog.get(), "2203")->text().isEmpty());
}

TEST_P(MainDlgTest, SimpleModeBoxErrors) {
  SettingInfo settings = GetSettingInfo();
  settings.simpleMode = 1;
  settings.boxIndex = 7;  // more than the device has
  SetSettingInfo(settings);
  auto dialog = Dialog();
  EXPECT_EQ(Child<QLabel>(dialog.get(), "2202")->text(), "");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"Unable to connect to the scanner."});
  EXPECT_TRUE(Child<QLabel>(dialog.get(), "2203")->text().isEmpty());

  // The locked box with a saved password the device refuses: the password dialog at once.
  boxes_.shown.clear();
  settings.boxIndex = 2;
  SetSettingInfo(settings);
  SetPasswordInfo({u"9999", 1});
  int asked = 0;
  gui_testing::OnModal("CPasswordDlg", [&](QWidget* password) {
    ++asked;
    Child<QPushButton>(password, "6202")->click();
  });
  dialog->SimpleRefresh(false);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"Authentication failed. (Error Code: 807)"});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(GetPasswordInfo().savePassword, 0);
  EXPECT_TRUE(Child<QLabel>(dialog.get(), "2203")->text().isEmpty());

  // Exit writes the settings even when nothing changed.
  EXPECT_FALSE(fs::exists(platform::ProgramStoreForRead(settings_.File())));
  dialog->Exit();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(fs::exists(platform::ProgramStoreForRead(settings_.File())));
}

INSTANTIATE_TEST_SUITE_P(Transports, MainDlgTest, ::testing::Bool(), pagemill_testing::TransportName);

}  // namespace
}  // namespace pagemill
