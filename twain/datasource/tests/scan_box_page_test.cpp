// The source dialog's scan box page as a person uses it, through TWAIN_32 against the simulator's
// sample scan box, over the network and over USB: browsing, the page field and image information,
// the box password, rename and delete on the device, the stored choices, Exit, and the Scanner
// Settings dialog of the network source.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "devicesim/page_maker.h"
#include "devicesim/simulator.h"
#include "devicesim_testing/usb_channel.h"
#include "platform/global_memory.h"
#include "platform/registry_key.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "source_fixture.h"

namespace twain_testing {
namespace {

const std::string kNetworkMsf = "[TWAIN]\nDriverName=Test Scanner\nRegKey=Test\n";
const std::string kUsbMsf = "[TWAIN]\nDriverName=Test Scanner\nRegKey=Test\nInfDeviceDesc=Tervane Simulated\n";

template <typename T = QWidget>
T* Find(QWidget* dialog, const char* name) {
  T* widget = dialog ? dialog->findChild<T*>(name) : nullptr;
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

QStringList Texts(QTreeWidget* view, int column = 0) {
  QStringList texts;
  for (QTreeWidgetItemIterator it(view); *it; ++it) texts << (*it)->text(column);
  return texts;
}

QTreeWidgetItem* Item(QTreeWidget* view, const QString& text) {
  for (QTreeWidgetItemIterator it(view); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  ADD_FAILURE() << text.toStdString();
  return nullptr;
}

void Click(QTreeWidget* view, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
  if (QTreeWidgetItem* item = Item(view, text))
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualItemRect(item).center());
}

// Lets the posted work run: an edit is committed and the list refreshed after the key that ends it.
void Settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed editors go
  }
}

// Runs `answer` on the next modal dialog or popup once it is up.
void WhenUp(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] {
    QWidget* up =
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    ASSERT_NE(up, nullptr);
    answer(up);
  });
}

// Clicks a radio button or check box on its mark.
void Tick(QWidget* dialog, const char* control) {
  auto* button = Find<QAbstractButton>(dialog, control);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void AnswerPassword(const QString& typed, const char* button) {
  WhenUp([=](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "CBoxPasswordDlg");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("1006"), typed);
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
  });
}

// The context menu of a tree or list at an item: the commands it offers (none when no menu comes
// up).
QStringList ContextMenu(QTreeWidget* list, const QString& text) {
  auto commands = std::make_shared<QStringList>();
  QTimer::singleShot(0, [commands] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    for (QAction* action : popup->actions())
      if (!action->isSeparator()) *commands << action->objectName();
    popup->close();
  });
  const QPoint at = list->visualItemRect(Item(list, text)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  QCoreApplication::processEvents();
  return *commands;
}

class ScanBoxPage : public SourceTest {
 protected:
  void SetUp() override { simulator_ = StartSampleDevice(); }
  void TearDown() override {
    SourceTest::TearDown();
    simulator_->Stop();
  }

  void StoreDevice() {
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tervane\\Test\\Common", KEY_WRITE), ERROR_SUCCESS);
    key.WriteString(u"Server Address", u"127.0.0.1");
    key.WriteDword(u"HTTPPort", simulator_->HttpPort());
  }

  // Opens the source and enables it with its dialog; the dialog when one is shown.
  QWidget* Enable(const std::string& module, const std::string& msf) {
    Open(module, msf);
    EXPECT_EQ(OpenSource(), TWRC_SUCCESS);
    TW_USERINTERFACE ui{TRUE, FALSE, nullptr};
    EXPECT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "CSourceDlg" && widget->isVisible()) return widget;
    return nullptr;
  }

  // The network source's dialog with folder "Open" chosen.
  QWidget* EnableOnOpen() {
    StoreDevice();
    QWidget* dialog = Enable("tavdsnw", kNetworkMsf);
    if (dialog) Click(Find<QTreeWidget>(dialog, "1000"), "Open");
    return dialog;
  }

  std::string SbMode() {
    platform::RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, u"SOFTWARE\\Tervane\\Test\\TWAIN\\Network") != ERROR_SUCCESS) return {};
    std::string bytes(64, '\0');
    DWORD type = 0, size = static_cast<DWORD>(bytes.size());
    if (RegQueryValueExW(key.Get(), u"SB Mode", nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size) !=
        ERROR_SUCCESS)
      return {};
    bytes.resize(size);
    return bytes;
  }

  std::unique_ptr<devicesim::Simulator> simulator_;
};

TEST_F(ScanBoxPage, BrowsesTheBoxAndShowsAPagesSizeOverEitherWay) {
  for (const bool usb : {false, true}) {
    SCOPED_TRACE(usb ? "USB" : "network");
    if (!usb) StoreDevice();
    QWidget* dialog = usb ? Enable("tavdslo", kUsbMsf) : Enable("tavdsnw", kNetworkMsf);
    ASSERT_NE(dialog, nullptr);
    auto* tabs = Find<QTabWidget>(dialog, "1071");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "TWAIN Box");
    EXPECT_EQ(tabs->tabText(1), "Information");
    EXPECT_EQ(Find<QPushButton>(dialog, "1037")->isVisible(), !usb);
    auto* tree = Find<QTreeWidget>(dialog, "1000");
    auto* list = Find<QTreeWidget>(dialog, "1001");
    EXPECT_EQ(Texts(tree), (QStringList{"Box", "Open", "Locked"}));
    // The root is not chosen with the mouse.
    Click(tree, "Box");
    EXPECT_EQ(tree->currentItem(), nullptr);
    Click(tree, "Open");
    // Equal time stamps: the larger file id first, as the default order is descending.
    EXPECT_EQ(Texts(list), (QStringList{"Kept", "Doc1"}));
    EXPECT_EQ(Texts(list, 3), (QStringList{"B/W", "Color"}));
    EXPECT_FALSE(list->isColumnHidden(3));

    Click(list, "Doc1");
    EXPECT_EQ(Find<QLabel>(dialog, "1010")->text(), "3 page(s)");
    EXPECT_EQ(Find<QSpinBox>(dialog, "1023")->maximum(), 3);
    simulator_->Log().Clear();
    auto* pageField = Find<QLineEdit>(dialog, "1012");
    pageField->selectAll();
    QTest::keyClicks(pageField, "2");
    EXPECT_EQ(Find<QLabel>(dialog, "1011")->text(), "10x20 (200x100dpi)");
    const auto requests = simulator_->Log().ForPath("/ScanBox.cgi");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<PAGE>2</PAGE>"), std::string::npos);
    // The buttons stay within the pages; a field beyond them is clamped when it is left.
    QTest::mouseClick(Find<QPushButton>(dialog, "1016"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(dialog, "1016"), Qt::LeftButton);
    EXPECT_EQ(pageField->text(), "3");
    QTest::mouseClick(Find<QPushButton>(dialog, "1017"), Qt::LeftButton);
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    const auto typeAndLeave = [](QWidget* field, const QString& text) {
      field->setFocus();
      auto* edit = qobject_cast<QLineEdit*>(field) ? static_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, Qt::Key_Tab);
    };
    typeAndLeave(pageField, "9");
    EXPECT_EQ(pageField->text(), "3");
    // Page range: the other field follows a field that passes it.
    Tick(dialog, "1021");
    auto* from = Find<QSpinBox>(dialog, "1022");
    auto* to = Find<QSpinBox>(dialog, "1023");
    typeAndLeave(from, "3");
    EXPECT_EQ(to->value(), 3);
    typeAndLeave(to, "2");
    EXPECT_EQ(from->value(), 2);
    EXPECT_EQ(to->value(), 2);
    // A selection moved with the keyboard shows no page until a document is clicked.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(Find<QLabel>(dialog, "1010")->text(), "");
    EXPECT_EQ(Find<QLabel>(dialog, "1011")->text(), "");
    if (!usb) {
      platform_testing::SaveScreenshot(*dialog, "source_dialog_scan_box");
      for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << fault;
      for (const std::string& fault : platform_testing::CutTextFaults(*dialog)) ADD_FAILURE() << fault;
    }
    EXPECT_EQ(boxTexts(), "");
    SourceTest::TearDown();
  }
}

TEST_F(ScanBoxPage, AFailedRequestClearsTheListsSelection) {
  QWidget* dialog = EnableOnOpen();
  ASSERT_NE(dialog, nullptr);
  auto* list = Find<QTreeWidget>(dialog, "1001");
  Click(list, "Doc1");
  ASSERT_EQ(list->selectedItems().size(), 1);
  // The device is gone: the page's size is asked for in vain.
  simulator_->Stop();
  auto* pageField = Find<QLineEdit>(dialog, "1012");
  pageField->selectAll();
  QTest::keyClicks(pageField, "2");
  QCoreApplication::processEvents();
  EXPECT_EQ(boxTexts(), "Unable to connect to the scanner.|");
  EXPECT_TRUE(list->selectedItems().empty());
}

TEST_F(ScanBoxPage, AProtectedFolderAsksEachTimeItIsChosen) {
  StoreDevice();
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf);
  ASSERT_NE(dialog, nullptr);
  auto* tree = Find<QTreeWidget>(dialog, "1000");
  auto* list = Find<QTreeWidget>(dialog, "1001");
  AnswerPassword("1234", "IDCANCEL");
  Click(tree, "Locked");
  EXPECT_EQ(list->topLevelItemCount(), 0);
  Click(tree, "Open");
  AnswerPassword("1234", "IDOK");
  Click(tree, "Locked");
  EXPECT_EQ(Texts(list), (QStringList{"Inner", "Secret"}));  // sub-folders first
  // The sub-folder joins the tree under its folder, once.
  Find<QPushButton>(dialog, "1009")->click();
  EXPECT_EQ(Texts(tree), (QStringList{"Box", "Open", "Locked", "Inner"}));
  EXPECT_EQ(tree->currentItem()->text(0), "Locked");
  // Clicking the sub-folder chooses it in the tree, which lists it.
  Click(list, "Inner");
  Settle();
  EXPECT_EQ(tree->currentItem()->text(0), "Inner");
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ScanBoxPage, RenameAndDeleteChangeTheDevicesBox) {
  answer_ = IDYES;
  QWidget* dialog = EnableOnOpen();
  ASSERT_NE(dialog, nullptr);
  auto* list = Find<QTreeWidget>(dialog, "1001");
  // Two documents, one of them not deletable: no Delete; "Kept" cannot be renamed either.
  Click(list, "Kept");
  Click(list, "Doc1", Qt::ControlModifier);
  EXPECT_EQ(ContextMenu(list, "Kept"), QStringList{});
  EXPECT_EQ(ContextMenu(list, "Doc1"), QStringList{"40003"});
  Click(list, "Doc1");
  EXPECT_EQ(ContextMenu(list, "Doc1"), (QStringList{"40003", "40004"}));

  // A seventeenth character is dropped; Enter ends the edit and the device keeps the name.
  QTest::keyClick(list, Qt::Key_F2);
  auto* editor = list->findChild<QLineEdit*>("LabelEdit");
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Seventeen-chars!!");
  EXPECT_EQ(editor->text(), "Seventeen-chars!");
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  const auto name = [&](std::uint32_t fileId) {
    return simulator_->GetDevice().Read([&](const devicesim::DeviceState& state) {
      const auto* document = const_cast<devicesim::ScanBox&>(state.scanBox).FindDocument(fileId);
      return document ? document->name : std::string("(gone)");
    });
  };
  EXPECT_EQ(name(0xABC), "Seventeen-chars!");
  EXPECT_EQ(Texts(list), (QStringList{"Kept", "Seventeen-chars!"}));
  // Escape ends an edit and leaves the name and the source as they were.
  Click(list, "Seventeen-chars!");
  QTest::keyClick(list, Qt::Key_F2);
  editor = list->findChild<QLineEdit*>("LabelEdit");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "x");
  QTest::keyClick(editor, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(NextNotice(), MSG_NULL);
  EXPECT_EQ(name(0xABC), "Seventeen-chars!");
  EXPECT_FALSE(simulator_->Log().ForPath("/loadimg.cgi").size() > 0);  // Enter did not download

  // A name the device refuses: its message, and the old name back.
  Click(list, "Seventeen-chars!");
  QTest::keyClick(list, Qt::Key_F2);
  editor = list->findChild<QLineEdit*>("LabelEdit");
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  EXPECT_EQ(boxTexts(), "Invalid string. (Error Code: 809)|");
  EXPECT_EQ(name(0xABC), "Seventeen-chars!");
  EXPECT_EQ(Item(list, "Seventeen-chars!") != nullptr, true);
  boxes_.clear();

  // Delete: the question names the document; Yes deletes it and the list is listed again.
  Click(list, "Seventeen-chars!");
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(boxTexts(), "Are you sure you want to delete 'Seventeen-chars!'?|");
  EXPECT_EQ(boxes_[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(name(0xABC), "(gone)");
  EXPECT_EQ(Texts(list), QStringList{"Kept"});

  // A folder is renamed in the tree, where only renamable folders offer it.
  auto* tree = Find<QTreeWidget>(dialog, "1000");
  EXPECT_EQ(ContextMenu(tree, "Locked"), QStringList{});
  EXPECT_EQ(ContextMenu(tree, "Open"), QStringList{"40001"});
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F2);
  editor = tree->findChild<QLineEdit*>("LabelEdit");
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Scans");
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Texts(tree), (QStringList{"Box", "Scans", "Locked"}));
  EXPECT_EQ(simulator_->GetDevice().Read([](const devicesim::DeviceState& state) {
    return const_cast<devicesim::ScanBox&>(state.scanBox).FindFolder(0x10)->name;
  }),
            "Scans");
}

TEST_F(ScanBoxPage, SaveStoresTheChoicesAndDefaultRestoresThem) {
  StoreDevice();
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf);
  ASSERT_NE(dialog, nullptr);
  auto* save = Find<QPushButton>(dialog, "1031");
  EXPECT_FALSE(save->isEnabled());
  for (const char* control : {"1026", "1021", "1090", "1005"}) Tick(dialog, control);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(Find<QSpinBox>(dialog, "1022")->isEnabled());
  Tick(dialog, "1015");
  Tick(dialog, "1046");
  auto* sizes = Find<QComboBox>(dialog, "1003");
  // US sizes by default (no SizeType, regional measurement US), the long list; the stored index
  // (0 in the default record) chooses.
  EXPECT_EQ(sizes->currentText(), "11x17");
  QTest::keyClick(sizes, Qt::Key_Down);
  EXPECT_EQ(sizes->currentText(), "Legal");
  auto* header = Find<QTreeWidget>(dialog, "1001")->header();
  for (int click = 0; click < 2; ++click)
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_FALSE(save->isEnabled());
  // 300 dpi, page range, grayscale, sorted by pages ascending, preview, delete after download,
  // fixed size on with the second size.
  const std::string golden(
      "\x02\x04\0\0\xFD\x03\0\0\x42\x04\0\0\x02\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0", 36);
  EXPECT_EQ(SbMode(), golden);

  // A new dialog starts from them; Default writes and shows the defaults.
  SourceTest::TearDown();
  StoreDevice();
  dialog = Enable("tavdsnw", kNetworkMsf);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Find<QRadioButton>(dialog, "1026")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(dialog, "1090")->isChecked());
  EXPECT_EQ(Find<QComboBox>(dialog, "1003")->currentText(), "Legal");
  EXPECT_TRUE(Find<QComboBox>(dialog, "1003")->isEnabled());
  QTest::mouseClick(Find<QPushButton>(dialog, "1032"), Qt::LeftButton);
  EXPECT_EQ(SbMode(),
            std::string("\x00\x04\0\0\xFB\x03\0\0\x40\x04\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 36));
  for (const char* control : {"1024", "1019", "1088", "1004"})
    EXPECT_TRUE(Find<QRadioButton>(dialog, control)->isChecked()) << control;
  EXPECT_FALSE(Find<QSpinBox>(dialog, "1022")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(dialog, "1003")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "1015")->isChecked());
}

// Doc1 of the sample box as one red colour page, one inch wide and half an inch high.
void MakeDoc1Red(devicesim::Simulator& simulator) {
  devicesim::Picture red{100, 50, {}};
  for (int pixel = 0; pixel < 100 * 50; ++pixel) red.rgb.insert(red.rgb.end(), {255, 0, 0});
  simulator.GetDevice().Update([&](devicesim::DeviceState& state) {
    state.scanBox.folders[0].documents[0].pages = {{devicesim::MakeJpegPage(red, 100), 100, 50, 100, 100}};
  });
}

TEST_F(ScanBoxPage, ADoubleClickedDocumentGoesToTheApplication) {
  MakeDoc1Red(*simulator_);
  QWidget* dialog = EnableOnOpen();
  ASSERT_NE(dialog, nullptr);
  auto* list = Find<QTreeWidget>(dialog, "1001");
  // A double click: the first click, then the second.
  Click(list, "Doc1");
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(Item(list, "Doc1")).center());
  ASSERT_EQ(NextNotice(), MSG_XFERREADY);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 100);
  EXPECT_EQ(info.ImageLength, 50);
  EXPECT_EQ(info.BitsPerPixel, 24);
  HGLOBAL dib = nullptr;
  ASSERT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  GlobalFree(dib);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
  EXPECT_EQ(boxTexts(), "");
}

TEST_F(ScanBoxPage, ThePreviewFitsThePageInInchesCentredOnGrey) {
  MakeDoc1Red(*simulator_);
  QWidget* dialog = EnableOnOpen();
  ASSERT_NE(dialog, nullptr);
  Tick(dialog, "1015");
  Click(Find<QTreeWidget>(dialog, "1001"), "Doc1");
  const QImage shown = Find<QLabel>(dialog, "1033")->pixmap().toImage();
  const int middle = shown.height() / 2;
  const QColor centre = shown.pixelColor(shown.width() / 2, middle);
  EXPECT_GT(centre.red(), 200);
  EXPECT_LT(centre.green(), 60);
  // Half as high as wide: grey above and below, the full width used.
  const int half = shown.width() / 2 / 2;
  EXPECT_EQ(shown.pixel(shown.width() / 2, middle - half - 4) & 0xFFFFFF, 0x777777u);
  EXPECT_EQ(shown.pixel(shown.width() / 2, middle + half + 4) & 0xFFFFFF, 0x777777u);
  EXPECT_GT(shown.pixelColor(3, middle).red(), 200);
  EXPECT_EQ(Find<QLabel>(dialog, "1011")->text(), "");  // a preview asks for no image information
  platform_testing::SaveScreenshot(*dialog, "source_dialog_preview");
  // Unchecked, the preview is grey again.
  Tick(dialog, "1015");
  EXPECT_EQ(Find<QLabel>(dialog, "1033")->pixmap().toImage().pixel(shown.width() / 2, middle) & 0xFFFFFF, 0x777777u);
  EXPECT_EQ(boxTexts(), "");
}

TEST_F(ScanBoxPage, WithoutColorNoColourCanBeChosen) {
  StoreDevice();
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf + "Color=0\n");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Find<QRadioButton>(dialog, "1091")->isVisible());
  Click(Find<QTreeWidget>(dialog, "1000"), "Open");
  EXPECT_TRUE(Find<QTreeWidget>(dialog, "1001")->isColumnHidden(3));
  platform_testing::SaveScreenshot(*dialog, "source_dialog_without_color");
}

TEST_F(ScanBoxPage, ExitAsksTheApplicationToCloseTheSource) {
  StoreDevice();
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf);
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(Find<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
}

TEST_F(ScanBoxPage, WhatTheSettingsFileLeavesOutIsNeverListed) {
  StoreDevice();
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf + "SB=0\nINFO=1\n");
  ASSERT_NE(dialog, nullptr);
  auto* tabs = Find<QTabWidget>(dialog, "1071");
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Information");
  EXPECT_TRUE(simulator_->Log().ForPath("/ScanBox.cgi").empty());
}

TEST_F(ScanBoxPage, ARootWithoutFoldersAsksToBeClosed) {
  simulator_->GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.folders.clear(); });
  EXPECT_EQ(Enable("tavdslo", kUsbMsf), nullptr);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
}

// Answers the next Scanner Settings dialog with the simulator's address, or cancels it.
void AnswerSettings(const QString& address, int port, const char* button) {
  WhenUp([=](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "CScannerSettingsDlg");
    auto* addressField = dialog->findChild<QLineEdit*>("1050");
    auto* portField = dialog->findChild<QLineEdit*>("1087");
    addressField->clear();
    QTest::keyClicks(addressField, address);
    portField->clear();
    QTest::keyClicks(portField, QString::number(port));
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
  });
}

TEST_F(ScanBoxPage, WithoutADeviceTheScannerSettingsComeFirst) {
  // Cancel closes the source before its dialog shows.
  AnswerSettings("127.0.0.1", simulator_->HttpPort(), "IDCANCEL");
  EXPECT_EQ(Enable("tavdsnw", kNetworkMsf), nullptr);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
  SourceTest::TearDown();

  // The device typed there fills the page, the root named by its address when the box has no
  // name of its own.
  simulator_->GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.rootName.clear(); });
  AnswerSettings("127.0.0.1", simulator_->HttpPort(), "IDOK");
  QWidget* dialog = Enable("tavdsnw", kNetworkMsf);
  ASSERT_NE(dialog, nullptr);
  auto* tree = Find<QTreeWidget>(dialog, "1000");
  EXPECT_EQ(Texts(tree), (QStringList{"127.0.0.1", "Open", "Locked"}));

  // "Sele&ct MFP ..." lists the box again from the device chosen.
  simulator_->GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.rootName = "Other"; });
  AnswerSettings("127.0.0.1", simulator_->HttpPort(), "IDOK");
  QTest::mouseClick(Find<QPushButton>(dialog, "1037"), Qt::LeftButton);
  EXPECT_EQ(Texts(tree), (QStringList{"Other", "Open", "Locked"}));
  // A box without a name of its own shows the address again, not the name of the one before.
  simulator_->GetDevice().Update([](devicesim::DeviceState& state) { state.scanBox.rootName.clear(); });
  AnswerSettings("127.0.0.1", simulator_->HttpPort(), "IDOK");
  QTest::mouseClick(Find<QPushButton>(dialog, "1037"), Qt::LeftButton);
  EXPECT_EQ(Texts(tree), (QStringList{"127.0.0.1", "Open", "Locked"}));
  EXPECT_EQ(NextNotice(), MSG_NULL);
}

}  // namespace
}  // namespace twain_testing
