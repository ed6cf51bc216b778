/*
 * Drives the main window as a user would, by command ids, clicks and events, and reads back what
 * its preview, recent-file list, toolbars and menus show. PreviewTest puts one black box on the
 * page and enters the preview in SetUp, so its tests begin there. Tests built directly on
 * MainFrameTest call Start themselves, and where they need profile entries or version information
 * they write these first. Both live outside the frame, and a frame started earlier would not have
 * them at start-up.
 */
#include "leafwright/preview_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "leafwright/app_profile.h"
#include "leafwright/draw_obj.h"
#include "leafwright/draw_view.h"
#include "leafwright/icon_menu.h"
#include "leafwright/page_printing.h"
#include "leafwright/recent_files.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

class PreviewTest : public MainFrameTest {
 public:
  void SetUp() override {
    MainFrameTest::SetUp();
    Start();
    auto box = std::make_unique<CDrawRect>(DocRect{-400, 400, -200, 200}, CDrawRect::kRectangle);
    // Colour 0 is black, which the zoom test later samples as grey level 0. It is set before the
    // move, because box is null once the document has taken the object.
    box->brush.colour = 0;
    frame->Document().AddObject(std::move(box));
    frame->OnCommand(32773);
    // A failed ASSERT in SetUp is fatal, so GoogleTest skips the test body and no test runs with
    // preview still null.
    ASSERT_TRUE(frame->InPrintPreview());
    preview = frame->Preview();
  }
  // Borrowed from the frame, not owned here.
  CMyPreviewView* preview = nullptr;
};

TEST_F(PreviewTest, TheToolbarHasImageButtonsForPrintAndZoomAndATextClose) {
  EXPECT_EQ(frame->centralWidget(), preview);
  EXPECT_FALSE(frame->StandardBar()->isVisible());
  EXPECT_TRUE(frame->statusBar()->isVisible());
  const std::pair<UINT, int> attached[] = {{58116, 165}, {58117, 166}, {58118, 167}};
  for (const auto& [id, bitmap] : attached) {
    CMappedBitmapButton* button = preview->Button(id);
    // Stops the test before the null button would be used on the next line.
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->BitmapId(), bitmap);
    EXPECT_EQ(button->size(), QSize(23, 22));
    EXPECT_EQ(button->objectName(), QString::number(id));
  }
  // The toolbar has no controls for the page buttons.
  for (UINT id : {58114u, 58115u, 58113u}) EXPECT_EQ(preview->Button(id), nullptr) << id;
  // Child controls carry their command id as object name, so the close button is looked up by its
  // number in text form.
  auto* close = preview->Toolbar()->findChild<QPushButton*>("58112");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "&Close");
  EXPECT_TRUE(platform_testing::CutTextFaults(*preview->Toolbar()).empty());
  platform_testing::SaveScreenshot(*frame, "leafwright_preview");

  // The click is handled before mouseClick returns. Leaving the preview puts the drawing view back
  // as central widget, so the checks that follow go through frame and no longer through preview.
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(frame->InPrintPreview());
  EXPECT_EQ(frame->centralWidget(), &frame->View());
  EXPECT_TRUE(frame->StandardBar()->isVisible());
}

TEST_F(PreviewTest, ZoomStepsAndTheirButtonsAndThePageAsPrinted) {
  CMappedBitmapButton* in = preview->Button(58117);
  CMappedBitmapButton* out = preview->Button(58118);
  EXPECT_TRUE(in->isEnabled());
  EXPECT_FALSE(out->isEnabled());
  // Image 3 is the one a disabled button shows; out is disabled because the preview opens at its
  // smallest step.
  EXPECT_EQ(out->CurrentImage(), 3);
  // Two clicks reach state 2, the last step, where in turns disabled and out has become enabled.
  QTest::mouseClick(in, Qt::LeftButton);
  QTest::mouseClick(in, Qt::LeftButton);
  EXPECT_EQ(preview->ZoomState(), 2);
  EXPECT_FALSE(in->isEnabled());
  EXPECT_TRUE(out->isEnabled());
  // The largest step shows the printed page itself: the black box 200 units from the corner.
  const QImage shown = preview->ShownPage();
  const QImage printed = PreviewImage(frame->View(), 192);
  // Equal sizes are required before the images are compared and single pixels are read.
  ASSERT_EQ(shown.size(), printed.size());
  // QImage equality also compares the pixel format, so the shown page is converted to RGB32 first.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), printed);
  // Converts print units to pixels at 192 dpi. Multiplying before the integer division keeps the
  // rounding loss under one pixel.
  const auto device = [](int units) { return units * 192 / kPrintUnitsPerInch; };
  // The box is 200 units wide and high, so the added 100 moves the sample from its corner to its
  // middle, clear of rounding at the edges.
  EXPECT_EQ(qGray(shown.pixel(device(564 + 100), device(866 + 100))), 0);
  EXPECT_EQ(qGray(shown.pixel(device(100), device(100))), 255) << "no grey, shadow or grid";
}

TEST_F(PreviewTest, NoBarMenuWhilePreviewing) {
  // A bar menu would run its own loop inside the call, where the timer finds and closes it.
  bool menuShown = false;
  // With no menu, sendEvent returns without running an event loop, so the timer has not fired and
  // menuShown stays false.
  QTimer::singleShot(0, frame.get(), [&menuShown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShown = true;
      popup->close();
    }
  });
  // The event takes the same point twice, once in status bar coordinates and once in screen
  // coordinates.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), frame->statusBar()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(frame->statusBar(), &click);
  EXPECT_FALSE(menuShown);
}

TEST_F(PreviewTest, ButtonImagesFollowTheButtonColours) {
  CMappedBitmapButton* print = preview->Button(58116);
  const QImage before = print->Image(0);
  // The mask drops the alpha byte and compares red, green and blue alone. Pixel (11, 1) lies on
  // the button face, so it has to match the palette's button colour before the change means
  // anything.
  ASSERT_EQ(before.pixel(11, 1) & 0xFFFFFF, print->palette().color(QPalette::Button).rgb() & 0xFFFFFF);
  QPalette red = print->palette();
  red.setColor(QPalette::Button, Qt::red);
  // Setting the palette is the only trigger: the image read next must already have the new face
  // colour.
  print->setPalette(red);
  EXPECT_EQ(print->Image(0).pixel(11, 1), QColor(Qt::red).rgb()) << "the face mapped again";
}

TEST(RecentFileListTest, NewestFirstFiveAtMostWithoutRepeats) {
  RecentFileList list;
  // Adding a to f makes six entries, so a falls off the end and f, e, d, c, b remain. Adding c
  // again moves it to the front instead of repeating it, which gives c, f, e, d, b.
  for (const char16_t* path : {u"/a.cpt", u"/b.cpt", u"/c.cpt", u"/d.cpt", u"/e.cpt", u"/f.cpt", u"/c.cpt"})
    list.Add(path);
  const std::vector<std::u16string> expected = {u"/c.cpt", u"/f.cpt", u"/e.cpt", u"/d.cpt", u"/b.cpt"};
  EXPECT_EQ(list.Entries(), expected);
  // Entries count from 0 and mnemonics from 1, so index 1 is labelled 2.
  EXPECT_EQ(list.MenuText(1), u"&2 /f.cpt");
  // In the profile, read back by a second list.
  EXPECT_EQ(ProfileString(u"Recent File List", u"File1", u""), u"/c.cpt");
  EXPECT_EQ(ProfileString(u"Recent File List", u"File5", u""), u"/b.cpt");
  // Nothing here saves the list explicitly, so the second list can only miss c if Remove itself
  // updated the profile.
  list.Remove(0);
  RecentFileList again;
  again.Load();
  EXPECT_EQ(again.Entries(), std::vector<std::u16string>(expected.begin() + 1, expected.end()));
}

TEST_F(MainFrameTest, TheFileMenuListsRecentFilesAndOpensThem) {
  const std::filesystem::path folder = platform_testing::CurrentRoot() / "docs";
  std::filesystem::create_directories(folder);
  const std::filesystem::path a = folder / "a.cpt", missing = folder / "gone.cpt";
  {
    // Saving an empty document gives the list one file that really opens; gone.cpt is never
    // created.
    CDrawDoc doc;
    ASSERT_TRUE(doc.OnSaveDocument(a));
  }
  // The entries must be in the profile before Start, since the frame takes its list from there.
  // The missing file comes first so that the first command meets it.
  WriteProfileString(u"Recent File List", u"File1", platform::Utf8ToWide(missing.string()));
  WriteProfileString(u"Recent File List", u"File2", platform::Utf8ToWide(a.string()));
  Start();
  QMenu* file = frame->WindowMenu()->Find(frame->WindowMenu()->Items()[0]->submenu)->Menu();
  // Opening the menu replaces the placeholder item "Recent File" with the entries, so the texts
  // are read only afterwards.
  file->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  QStringList texts;
  for (QAction* action : file->actions()) texts << action->text();
  EXPECT_TRUE(texts.contains("&1 " + QString::fromStdString(missing.string())));
  EXPECT_TRUE(texts.contains("&2 " + QString::fromStdString(a.string())));
  EXPECT_FALSE(texts.contains("Recent File"));
  platform_testing::SaveScreenshot(*file, "leafwright_menu_recent_files");
  // Typed, the mnemonic "2" finds the new entry after synchronising.
  const LRESULT answer = frame->WindowMenu()->MenuChar(u'2', kMfPopup, file);
  // The answer has the form of a WM_MENUCHAR result: the high word holds the action, here to
  // execute the item.
  ASSERT_EQ(answer >> 16, kMncExecute);
  file->hide();

  // A file that cannot be opened leaves the list; an opened one moves to the front.
  frame->OnCommand(57616);
  EXPECT_EQ(frame->RecentFiles().Entries(), std::vector<std::u16string>{platform::Utf8ToWide(a.string())});
  frame->OnCommand(57616);
  EXPECT_EQ(frame->Document().PathName(), a.string());
  EXPECT_EQ(ProfileString(u"Recent File List", u"File1", u""), platform::Utf8ToWide(a.string()));
  EXPECT_EQ(ProfileString(u"Recent File List", u"File2", u""), u"");
}

// At the window's first size every button of the first row shows: no "»" hides Print or the font
// boxes; the standard toolbar never gets narrower than its band width by the OS code.
TEST_F(MainFrameTest, TheFirstRowShowsWholeAndTheStandardBandsWidthFollowsTheWindowsKind) {
  struct Case {
    DWORD major, minor;
    BYTE product;
    int width;
  };
  // The kind of system counts as well as the version: 6.1 gives 267 on a workstation but 265 on a
  // server.
  const Case cases[] = {{6, 1, VER_NT_WORKSTATION, 267},
                        {6, 0, VER_NT_WORKSTATION, 269},
                        {5, 1, VER_NT_WORKSTATION, 265},
                        {6, 1, VER_NT_SERVER, 265}};
  for (const Case& c : cases) {
    platform::VersionInfo info;
    info.major = c.major;
    info.minor = c.minor;
    info.productType = c.product;
    // The version must be set before Start, because the toolbar's width is settled while the frame
    // is built.
    ASSERT_TRUE(platform::SetVersionInfo(info));
    Start();
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(frame->StandardBar()->minimumWidth(), c.width);
    EXPECT_GE(frame->StandardBar()->width(), c.width);
    EXPECT_GE(frame->FontBar()->width(), kFontBandWidth);
    EXPECT_EQ(frame->StandardBar()->y(), frame->FontBar()->y()) << "one row";
    for (QToolBar* bar : {frame->StandardBar(), frame->FontBar(), frame->DrawingBar()}) {
      // Qt gives a toolbar this button for the items that do not fit. It may exist and stay
      // hidden, so both a missing and an invisible button pass.
      const auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      EXPECT_TRUE(more == nullptr || !more->isVisible()) << bar->objectName().toStdString();
      for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        const QWidget* shown = bar->widgetForAction(action);
        ASSERT_NE(shown, nullptr);
        // Visibility alone would accept a button cut off at the bar's edge, so its rectangle must
        // also lie wholly inside the bar.
        EXPECT_TRUE(shown->isVisible() && bar->rect().contains(shown->geometry()))
            << bar->objectName().toStdString() << " " << action->objectName().toStdString();
      }
    }
    // Destroys the window so that the next round builds a new one under its own version.
    frame.reset();
  }
}

TEST_F(MainFrameTest, EveryMenuShowsItsPicturesGrayedAndCheckedItems) {
  Start();
  // The grid and the bars checked; grayed editing commands on an empty page.
  ASSERT_TRUE(frame->StateOf(32774).checked);
  ASSERT_FALSE(frame->StateOf(57643).enabled);
  std::size_t index = 0;
  for (const auto& sub : frame->WindowMenu()->SubMenus()) {
    QMenu* menu = sub->Menu();
    menu->popup(frame->mapToGlobal(QPoint(10, 30)));
    // The menu has to be on screen before its picture is saved.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    platform_testing::SaveScreenshot(*menu, QString("leafwright_icon_menu_%1").arg(index++));
    menu->hide();
  }
  const CIconMenuItem* grid = frame->WindowMenu()->FindItem(32774);
  EXPECT_TRUE(grid->action->isChecked());
  EXPECT_TRUE(frame->WindowMenu()->FindItem(32798)->action->isChecked()) << "the Move tool";
  EXPECT_FALSE(frame->WindowMenu()->FindItem(57643)->action->isEnabled());
  EXPECT_FALSE(frame->WindowMenu()->FindItem(57643)->pictures.isNull()) << "Undo's picture, embossed";
  // The toolbars carry the same pictures.
  for (QToolBar* bar : {frame->StandardBar(), frame->DrawingBar(), frame->FontBar()})
    for (QAction* action : bar->actions())
      if (!action->isSeparator() && action->objectName().toUInt() != 0)
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
}

}  // namespace
}  // namespace leafwright
