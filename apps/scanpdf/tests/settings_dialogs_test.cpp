// The basic settings, password and about dialogs offscreen: what they make current, what they
// refuse, and what they show.
#include "pagemill/settings_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "pagemill/file_dialogs.h"
#include "pagemill/localisation.h"
#include "pagemill/select_mfp_dlg.h"
#include "pagemill_testing.h"
#include "pagemill/message_boxes.h"
#include "platform/text.h"
#include "platform/version_resource.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

// Each test opens a dialog offscreen, finds its controls by number, works them as a user would and
// then reads back the process-wide records the dialog stores into. Those records outlive any
// dialog, so the fixture sets them afresh before each test. Message boxes are gathered by a
// recorder instead of being answered by hand, and Qt's own save dialog is worked from a callback
// while it runs. The version strings here are the ones the about dialog is expected to show.
const platform::VersionString kVersionStrings[] = {{u"FileVersion", u"2.4.0.7"},
                                                   {u"LegalCopyright", u"Copyright (C) Tervane"}};
const platform::ModuleVersionResource g_version(
    {.language = 0x0409, .codePage = 1200, .fileVersion = {2, 4, 0, 7}, .strings = kVersionStrings});

// Looks the control up by its decimal object name and its type, at any depth below the dialog. A
// missing control throws, so the test fails with the number instead of running on with a null
// pointer.
template <class T>
T* Control(QWidget& dialog, int number) {
  T* control = dialog.findChild<T*>(QString::number(number));
  if (control == nullptr) throw std::runtime_error("no control " + std::to_string(number));
  return control;
}

class SettingsDialogsTest : public ::testing::Test {
 protected:
  // The box index is 2 so that the three-box case shows a stored choice being kept. The folder is
  // a real one, and the password record is emptied so that no earlier test's digits remain.
  void SetUp() override {
    SettingInfo settings;
    settings.machineName = u"Office MFP";
    settings.boxIndex = 2;
    settings.folderPath = platform::Utf8ToWide(platform_testing::CurrentRoot().string());
    SetSettingInfo(settings);
    SetPasswordInfo({});
  }

  // A folder whose path has exactly `length` characters, made when `make`.
  static QString FolderOfLength(std::size_t length, bool make) {
    std::string path = (platform_testing::CurrentRoot() / "d").string();
    // The padding is one path component: with a 42-character start, length 240 adds 198 x's. The
    // length must not be below the start's size, as the subtraction is unsigned and would wrap.
    path += std::string(length - path.size(), 'x');
    if (make) fs::create_directories(path);
    return QString::fromStdString(path);
  }

  pagemill_testing::BoxRecorder boxes_;
};

TEST_F(SettingsDialogsTest, BasicSettingsChecksTheDestinationAndStoresTheChoices) {
  struct Case {
    QString folder;
    std::vector<std::u16string> boxes;
    std::u16string refusal;  // empty: accepted
    int boxIndex;
  };
  // All folders are made before the first dialog opens. Each refused case has one fault only: the
  // 241-character folder exists, so just its length is wrong, one past the accepted 240, while the
  // 120-character one is short enough but never made. Different lengths give sibling names, so no
  // case creates another's folder.
  const Case cases[] = {
      {FolderOfLength(240, true), {u"One", u"Two", u"Three"}, u"", 2},
      {FolderOfLength(241, true), {u"One", u"Two"}, u"The path is too deep.", 0},
      {FolderOfLength(120, false), {u"One", u"Two"}, u"The specified folder does not exist.", 0},
      {FolderOfLength(100, true), {}, u"", 1},  // no folder names: box 1
  };
  for (const Case& c : cases) {
    // The recorder serves all cases, so a refusal left in it would count against the next one.
    boxes_.shown.clear();
    const SettingInfo before = GetSettingInfo();
    CBasicSettingDlg dialog(c.boxes, nullptr);
    EXPECT_EQ(Control<QComboBox>(dialog, 4201)->count(), static_cast<int>(c.boxes.size()));
    EXPECT_EQ(Control<QLabel>(dialog, 4001)->text(), "Office MFP");
    auto* folder = Control<QLineEdit>(dialog, 4101);
    // QLineEdit cuts setText to its maximum length, so the limit is raised before the text goes
    // in.
    folder->setMaxLength(1000);  // as if pasted past the limit
    folder->setText(c.folder);
    Control<QRadioButton>(dialog, 4402)->setChecked(true);
    Control<QRadioButton>(dialog, 4406)->setChecked(true);
    QTest::mouseClick(Control<QPushButton>(dialog, 4502), Qt::LeftButton);
    if (!c.refusal.empty()) {
      EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{c.refusal}) << c.folder.size();
      // A QDialog's result starts out as Rejected, so this says that the click on the button did
      // not accept the dialog.
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
      EXPECT_EQ(GetSettingInfo(), before);
      continue;
    }
    EXPECT_TRUE(boxes_.shown.empty()) << c.folder.size();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SettingInfo after = GetSettingInfo();
    EXPECT_EQ(after.boxIndex, c.boxIndex);
    EXPECT_EQ(after.folderPath, c.folder.toStdU16String());
    EXPECT_EQ(after.colorFormat, 1);
    EXPECT_EQ(after.simpleMode, 1);  // stored; the mode itself changes at the next start
    EXPECT_EQ(after.machineName, u"Office MFP");
    // An accepted case has changed the current settings; the next case must start from those of
    // SetUp again. A refused case has nothing to put back.
    SetSettingInfo(before);
  }
  CBasicSettingDlg shown({u"One", u"Two"}, nullptr);
  shown.show();
  platform_testing::SaveScreenshot(shown, "pagemill_basic_settings");
}

TEST_F(SettingsDialogsTest, PasswordDialogTakesAnyDigitsForTheDeviceToJudge) {
  CPasswordDlg dialog(nullptr);
  auto* edit = Control<QLineEdit>(dialog, 6001);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  QTest::keyClicks(edit, "7a");  // only digits are taken
  EXPECT_EQ(edit->text(), "7");
  // The field holds four digits: after the 7 only 1, 2 and 3 fit, and 4 and 5 are dropped.
  QTest::keyClicks(edit, "12345");
  EXPECT_EQ(edit->text(), "7123");
  // A single digit must pass too, as the dialog sets no minimum length.
  edit->setText("7");
  QTest::mouseClick(Control<QCheckBox>(dialog, 6101), Qt::LeftButton);
  dialog.show();
  platform_testing::SaveScreenshot(dialog, "pagemill_password");
  QTest::mouseClick(Control<QPushButton>(dialog, 6201), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(GetPasswordInfo(), (PasswordInfo{u"7", 1}));

  // Clears the 7 accepted above; otherwise the cancelled dialog could not be seen to leave the
  // record empty.
  SetPasswordInfo({});
  CPasswordDlg cancelled(nullptr);
  Control<QLineEdit>(cancelled, 6001)->setText("1234");
  QTest::mouseClick(Control<QPushButton>(cancelled, 6202), Qt::LeftButton);
  EXPECT_EQ(GetPasswordInfo(), PasswordInfo{});
}

TEST_F(SettingsDialogsTest, AboutShowsTheVersionBlockAndNoLanguageFile) {
  // The language file is process-wide state, so it is unloaded first for the "-" expected in label
  // 1122.
  UnloadLanguageResources();
  CAboutDlg dialog(nullptr);
  EXPECT_EQ(Control<QLabel>(dialog, 102)->text(), "Pagemill");
  EXPECT_EQ(Control<QLabel>(dialog, 1121)->text(), "2.4.0.7");
  EXPECT_EQ(Control<QLabel>(dialog, 1124)->text(), "Copyright (C) Tervane");
  EXPECT_EQ(Control<QLabel>(dialog, 1122)->text(), "-");
  EXPECT_EQ(dialog.windowTitle(), "About");
  dialog.show();
  platform_testing::SaveScreenshot(dialog, "pagemill_about");
}

TEST_F(SettingsDialogsTest, QtsSaveAsOffersTheDocumentsTypesAndAddsTheChosenTypesExtension) {
  // With an empty hook the request goes to a real QFileDialog. The previous hook is put back
  // before the first ASSERT, which could leave the test early.
  const FileDialogHook previous = SetFileDialogHook({});
  FileDialogRequest request;
  request.initialFolder = platform::Utf8ToWide(platform_testing::CurrentRoot().string());
  request.types = SaveTypes(true);
  // Types count from 1, so 2 is the TIFF filter, and the answer uses the same count.
  request.selectedType = 2;
  bool shown = false;
  // RunFileDialog blocks until the dialog closes, so the checks and the accept have to happen in
  // this callback.
  const pagemill_testing::ModalWatch watch("QFileDialog", [&](QWidget* widget) {
    auto* dialog = static_cast<QFileDialog*>(widget);
    shown = true;
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"PDF Files (*.pdf)", "TIFF Files (*.tif *.tiff)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "TIFF Files (*.tif *.tiff)");
    EXPECT_EQ(dialog->directory().absolutePath().toStdU16String(), request.initialFolder);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile("scan");
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
    // QFileDialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  const auto answer = RunFileDialog(request);
  SetFileDialogHook(previous);
  EXPECT_TRUE(shown);
  ASSERT_TRUE(answer.has_value());
  // The bare name "scan" gets the first extension of the chosen filter, .tif and not .tiff.
  EXPECT_EQ(answer->path, request.initialFolder + u"/scan.tif");
  EXPECT_EQ(answer->type, 2);
}

TEST_F(SettingsDialogsTest, MnemonicsReachTheirControls) {
  CBasicSettingDlg settings({u"One"}, nullptr);
  CPasswordDlg password(nullptr);
  CAboutDlg about(nullptr);
  CSelectMfpDlg select(false, nullptr, nullptr);
  // The list type is spelled out because the four pointers have different types. Faults are added
  // without stopping, so one run reports those of every dialog.
  for (QDialog* dialog : std::initializer_list<QDialog*>{&settings, &password, &about, &select}) {
    for (const std::string& fault : platform_testing::MnemonicFaults(*dialog))
      ADD_FAILURE() << dialog->objectName().toStdString() << ": " << fault;
    for (const std::string& fault : platform_testing::CutTextFaults(*dialog))
      ADD_FAILURE() << dialog->objectName().toStdString() << ": " << fault;
    dialog->hide();
  }
}

}  // namespace
}  // namespace pagemill
