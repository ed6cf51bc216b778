/*
 * Drives the cover page editor through its main window, its page setup dialog and its printing,
 * and checks what a user would see. The window tests call Start() after their preparations, then
 * send Qt events or command numbers through frame and read the state back. FontBarTest starts the
 * window in its own set-up and adds text objects whose selection the font bar follows on
 * Synchronise(). DefaultQueueTest makes a simulated raster printer the default queue, so that its
 * print tests can measure the ink of the job received. Message boxes there are answered by a hook,
 * since no user is present.
 */
#include "leafwright/main_frame.h"

#include "frame_fixture.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <cstring>
#include <fstream>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "leafwright/command_ids.h"
#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/font_bar.h"
#include "leafwright/localized_strings.h"
#include "leafwright/leafwright_app.h"
#include "leafwright/page_printing.h"
#include "leafwright/page_setup.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/spooler.h"
#include "platformgdi/printer_dc.h"
#include "platform/printer_interface.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "raster_testing/raster_queue.h"
#include "platform/message_box.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

// Packs a modifier word and a key word into the four bytes that follow a string's text in the
// file. Low bytes come first, so the key 'M' (0x4D) becomes 4D 00. The braces list four
// characters, so zero bytes are kept and do not end the string.
std::string ShortcutWords(WORD flags, WORD key) {
  return {char(flags & 0xFF), char(flags >> 8), char(key & 0xFF), char(key >> 8)};
}

// Covers three cases: a string with shortcut words gives its command a new accelerator, a string
// without them leaves the command's own accelerator alone, and a command that the file does not
// mention keeps its own as well.
TEST_F(MainFrameTest, StringFileShortcutsReplaceTheirAcceleratorsAndOthersStay) {
  const std::filesystem::path path = platform_testing::CurrentRoot() / "Leafwright.lrc";
  lrc_testing::WriteBytes(path,
                          lrc_testing::SimpleFile({{.id = 62701,
                                                    .text = u"&Message\tCtrl+Shift+M",
                                                    .letter = u'M',
                                                    .extraTail = ShortcutWords(kShortcutCtrl | kShortcutShift, 'M')},
                                                   {.id = 62675, .text = u"&Grid", .letter = u'G'}},
                                                  {1, 0, 0, 0}));
  // The string file is opened before Start(), so the window comes up with it already in place. The
  // assertion stops the test if the file cannot be read, as the later checks would then say
  // nothing about it.
  ASSERT_TRUE(LrcOpenPath(path.u16string()));
  EXPECT_EQ(LocalizedAccelerator(32793, {}), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  Start();
  EXPECT_EQ(frame->AcceleratorOf(32774), QKeySequence(Qt::CTRL | Qt::Key_G));
  EXPECT_EQ(frame->AcceleratorOf(57603), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(MainFrameTest, AcceleratorsRunTheirCommands) {
  Start();
  // The state is read first and compared afterwards, so the test holds whether the grid starts
  // shown or hidden.
  const bool shown = frame->View().GridShown();
  QTest::keyClick(frame.get(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_NE(frame->View().GridShown(), shown);
}

TEST_F(MainFrameTest, BarsCarryStatusTextsAndTooltips) {
  Start();
  EXPECT_EQ(CommandToolTip(32774), u"Grid Line");
  EXPECT_EQ(CommandStatusText(32774), u"Show or hide the grid");
  // An id without a string gives an empty text, not an error.
  EXPECT_EQ(CommandToolTip(40000), u"");
  // Actions carry their command number in decimal as object name, so the grid button is found by
  // "32774". The pointer stays null when no action matches, and the assertion after the loop
  // guards its use.
  QAction* grid = nullptr;
  for (QAction* action : frame->StandardBar()->actions())
    if (action->objectName() == "32774") grid = action;
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->toolTip(), "Grid Line");
  // Six panes: the message and five of fixed width.
  QStatusBar* status = frame->statusBar();
  for (const char* pane : {"0", "32823", "32824", "59137", "59138", "59139"})
    EXPECT_NE(status->findChild<QWidget*>(pane), nullptr) << pane;
  // The quick access bar's captions are localized.
  auto* open = frame->QuickAccessBar()->findChild<QToolButton*>("32937");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open Template");
  platform_testing::SaveScreenshot(*frame, "leafwright_main_frame");
}

TEST_F(MainFrameTest, TheFontBoxPromptHoldsUntilTheButtonIsReleased) {
  Start();
  // Locking puts up the font prompt and pins it. While the lock holds, status tips such as those a
  // menu or button sends under the pointer must not replace it.
  frame->LockStatusText(true);
  EXPECT_EQ(frame->StatusMessage(), "Change the font of the selection");
  QStatusTipEvent other("Show or hide the grid");
  // sendEvent delivers at once, without the event loop, so the message can be checked on the next
  // line.
  QCoreApplication::sendEvent(frame.get(), &other);
  EXPECT_EQ(frame->StatusMessage(), "Change the font of the selection");
  // The release goes to the central widget, not to the frame that holds the lock. It has to end
  // the lock from there, and it leaves the message empty. The same tip sent again then gets
  // through.
  QTest::mouseRelease(frame->centralWidget(), Qt::LeftButton);
  EXPECT_EQ(frame->StatusMessage(), "");
  QCoreApplication::sendEvent(frame.get(), &other);
  EXPECT_EQ(frame->StatusMessage(), "Show or hide the grid");
}

TEST_F(MainFrameTest, BarMenuTogglesBarsAndFieldMenusListTheirFields) {
  Start();
  auto barMenu = frame->MakeBarMenu();
  ASSERT_EQ(barMenu->actions().size(), 5);
  EXPECT_EQ(barMenu->actions()[1]->text(), "&Font");
  EXPECT_TRUE(barMenu->actions()[2]->isChecked());
  // Triggering the entry hides the bar it stands for. The menu already made is not looked at
  // again: the check below asks for a new one, which must be built from the bar's present
  // visibility.
  barMenu->actions()[2]->trigger();  // the drawing bar
  EXPECT_FALSE(frame->DrawingBar()->isVisible());
  EXPECT_FALSE(frame->MakeBarMenu()->actions()[2]->isChecked());

  auto save = frame->MakeSaveMenu();
  ASSERT_EQ(save->actions().size(), 2);
  EXPECT_EQ(save->actions()[1]->text(), "Save &As...");
  // Pairs of a field menu's number and the count of entries it must offer.
  const std::pair<int, int> fields[] = {{191, 6}, {192, 6}, {193, 4}};
  for (const auto& [menu, count] : fields) EXPECT_EQ(frame->MakeFieldMenu(menu)->actions().size(), count);
  EXPECT_EQ(frame->MakeFieldMenu(193)->actions()[1]->text(), "&Message");
}

TEST_F(MainFrameTest, TemporaryFilesGoWithTheWindow) {
  const std::filesystem::path snapshot = platform_testing::CurrentRoot() / "cptsnap.tmp";
  std::ofstream(snapshot) << "x";
  // The path is set before the window starts, and destroying the window has to delete the file.
  Editor().UndoSnapshotFile = snapshot;
  Start();
  frame.reset();
  EXPECT_FALSE(std::filesystem::exists(snapshot));
  // The editor state outlives the window, so the path is emptied here to keep it from reaching a
  // later test.
  Editor().UndoSnapshotFile.clear();
}

TEST_F(MainFrameTest, MenusShowTheirStates) {
  Start();
  const QList<QAction*> top = frame->menuBar()->actions();
  ASSERT_EQ(top.size(), 7);
  for (int i = 0; i < top.size(); ++i) {
    QMenu* menu = top[i]->menu();
    // Each menu opens 40 pixels further right than the one before it, and the short wait lets it
    // paint before its picture is taken.
    menu->popup(frame->mapToGlobal(QPoint(10 + 40 * i, 30)));
    QTest::qWait(10);
    platform_testing::SaveScreenshot(*menu, QString("leafwright_menu_%1").arg(i));
    menu->hide();
  }
  // Edit: nothing to undo or cut on an empty page.
  EXPECT_FALSE(frame->StateOf(57643).enabled);
  EXPECT_TRUE(frame->StateOf(32778).enabled);
  EXPECT_TRUE(frame->StateOf(32776).checked);
  // File: Upload and Upload Settings, with or without an address.
  QMenu* file = top[0]->menu();
  // Emitting the signal by hand runs whatever is connected to the menu's opening, without showing
  // it, so the entries are up to date when they are read.
  Q_EMIT file->aboutToShow();
  for (const char* id : {"32771", "32772"}) {
    const QAction* action = file->findChild<QAction*>(id);
    ASSERT_NE(action, nullptr) << id;
    EXPECT_TRUE(action->isEnabled()) << id;
  }
}

// Starts the window for every test and records the text of each message box in messages. A test
// can therefore prove that a refusal was reported, or that nothing was.
class FontBarTest : public MainFrameTest {
 public:
  void SetUp() override {
    MainFrameTest::SetUp();
    // The hook goes in before Start(), so a box raised while the window starts is recorded and
    // answered with OK too.
    previousHook = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return IDOK;
    });
    Start();
    // The cast is unchecked and relies on the frame's font bar really being a CFontBar.
    bar = static_cast<CFontBar*>(frame->FontBar());
  }
  // Adds a 200 by 200 unit rectangle centred on the origin, with y growing upwards. Kind 0 makes
  // it a text box, and any other kind makes it a field placeholder with the text box flag off. The
  // document takes ownership, so the reference returned is good only while the object stays in the
  // document.
  CDrawObj& AddText(int fieldKind = 0) {
    auto object = std::make_unique<CDrawRect>(DocRect{-100, 100, 100, -100}, CDrawRect::kRectangle);
    object->textBoxFlag = fieldKind == 0 ? 1 : 0;
    object->fieldKind = fieldKind;
    object->font = Editor().DefaultObjectFont;
    // A negative height is the character height in pixels, as in a Windows LOGFONT, so this is 20
    // pixels.
    object->font.height = -20;
    // strncpy fills the rest of the count with zeros, so the short name is terminated although the
    // array's last byte is not written.
    std::strncpy(object->font.faceName, "Arial", sizeof object->font.faceName - 1);
    return frame->Document().AddObject(std::move(object));
  }
  CFontBar* bar = nullptr;
  std::vector<std::u16string> messages;
};

// Select All, New, Delete: the bar and the commands find nothing of the page that New deleted.
TEST_F(FontBarTest, SelectAllNewAndDeleteFindNothingOfTheOldPage) {
  for (int i = 0; i < 3; ++i) AddText();
  // With the modified flag cleared, New has no unsaved change to ask about. The last check wants
  // no message at all.
  frame->Document().SetModifiedFlag(false);
  frame->View().setFocus();
  QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(frame->View().Selection().size(), 3u);
  // The bar looks at the three objects while they still exist. Should it keep a pointer to one of
  // them, the second Synchronise() below would follow it after New has deleted the object.
  bar->Synchronise();
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(frame->Document().Objects().empty());
  EXPECT_TRUE(frame->View().Selection().empty());
  bar->Synchronise();
  EXPECT_FALSE(bar->NameBox().isEnabled());
  // Deletion is tried by both routes, the key sent to the view and the command sent to the frame,
  // with nothing left to delete.
  QTest::keyClick(&frame->View(), Qt::Key_Delete);
  frame->OnCommand(57632);
  EXPECT_TRUE(messages.empty());
}

TEST_F(FontBarTest, TheNameListMarksTrueTypeFacesWithTheirGlyph) {
  CFontNameCombo& box = bar->NameBox();
  // Alpha leaves trueType at its default, which the checks below take to be true. Only Beta turns
  // it off.
  box.FillFontList(std::vector<ReportedFont>{{.faceName = "Alpha"}, {.faceName = "Beta", .trueType = false}});
  const QImage glyphs(QString(LEAFWRIGHT_RES) + "/bitmap_142.png");
  // The bitmap holds two pictures side by side, each 16 wide and 15 high. The TrueType glyph is
  // the right one, which is why its pixels are read from x = 16 onwards.
  ASSERT_EQ(glyphs.size(), QSize(32, 15));
  for (const char* face : {"Alpha", "Beta"}) {
    const int row = box.findText(face);
    ASSERT_GE(row, 0) << face;
    QImage item(200, 20, QImage::Format_RGB32);
    item.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = item.rect();
    option.palette.setColor(QPalette::Base, Qt::white);
    option.state = QStyle::State_Enabled;
    {
      // The painter lives in its own block so that it has finished with the image before the
      // pixels are read.
      QPainter painter(&item);
      box.view()->itemDelegate()->paint(&painter, option, box.model()->index(row, 0));
    }
    const bool trueType = std::string(face) == "Alpha";
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(item.pixel(x, y), trueType ? glyphs.pixel(16 + x, y) : QColor(Qt::white).rgb())
            << face << " " << x << "," << y;
    // A row lower than 15 pixels would cut the glyph off.
    EXPECT_GE(box.view()->itemDelegate()->sizeHint(option, box.model()->index(row, 0)).height(), 15);
  }
}

TEST_F(FontBarTest, TheBoxesFollowOneTextObjectAndAreOffOtherwise) {
  CDrawObj& a = AddText();
  CDrawObj& b = AddText();
  CDrawObj& placeholder = AddText(5);
  frame->View().AddToSelection(&a, false);
  bar->Synchronise();
  EXPECT_TRUE(bar->NameBox().isEnabled());
  EXPECT_EQ(bar->NameBox().currentText(), "Arial");
  // The font's 20 pixels are turned into twips and then into points. At 96 dots an inch that is 20
  // * 1440 / 96 = 300 twips, or 15 points.
  EXPECT_EQ(bar->SizeBox().currentText(), QString::fromStdString(TwipsToPointsText(20 * 1440 / Editor().ScreenDpi)));
  // With true, b joins a in the selection. Both have the same font, yet two objects are enough to
  // switch the boxes off.
  frame->View().AddToSelection(&b, true);
  bar->Synchronise();
  EXPECT_FALSE(bar->NameBox().isEnabled());
  EXPECT_FALSE(bar->SizeBox().isEnabled());
  // The placeholder is selected without extending the selection. It is a field and not a text box,
  // so the boxes stay off for it as well.
  frame->View().AddToSelection(&placeholder, false);
  bar->Synchronise();
  EXPECT_FALSE(bar->SizeBox().isEnabled());
}

TEST_F(FontBarTest, LeavingTheBoxesSetsTheSelectionsFontAndRefusesBadSizes) {
  CDrawObj& a = AddText();
  frame->View().AddToSelection(&a, false);
  bar->Synchronise();
  bar->SizeBox().setEditText("12.5");
  bar->CommitSize();
  // 12.5 points are 250 twips, and adding 720, half of 1440, rounds to the nearest pixel. At 96
  // dots an inch, (24000 + 720) / 1440 gives 17, where plain division would give 16. The minus
  // sign marks a character height.
  EXPECT_EQ(a.font.height, -((250 * Editor().ScreenDpi + 720) / 1440));
  EXPECT_TRUE(frame->Document().IsModified());
  const std::int32_t height = a.font.height;
  // One size below the range, one above it and one with letters after the number. Each must leave
  // the height as it was and raise one message.
  for (const char* refused : {"0.5", "1639", "10ab"}) {
    bar->SizeBox().setEditText(refused);
    bar->CommitSize();
    EXPECT_EQ(a.font.height, height) << refused;
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], u"The number must be between 1 and 1638.");
  // Unlike a bad size, a face that is not installed is accepted as typed, and the character set
  // becomes 1, the Windows default set.
  bar->NameBox().setEditText("No Such Face");
  bar->CommitName();
  EXPECT_STREQ(a.font.faceName, "No Such Face");
  EXPECT_EQ(a.font.charSet, 1);
}

TEST_F(FontBarTest, PressingTheNameBoxLocksItsPrompt) {
  // The press goes to the line edit inside the combo box, the widget a user really hits. Nothing
  // here calls LockStatusText(), so the box must do the locking itself.
  QTest::mousePress(bar->NameBox().lineEdit(), Qt::LeftButton);
  EXPECT_EQ(frame->StatusMessage(), "Change the font of the selection");
  QTest::mouseRelease(frame->centralWidget(), Qt::LeftButton);
  EXPECT_EQ(frame->StatusMessage(), "");
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not stop it from
  // painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(FontBarTest, APressOnThePageAndAStyleChangeRepaintTheBar) {
  CDrawObj& a = AddText();
  CDrawView& view = frame->View();
  PaintCounter counter;
  bar->installEventFilter(&counter);
  // What the window's first showing still paints (layouts settle over several rounds) comes first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each round clears the count before it handles events, so the wait ends only after a
        // round in which the bar was not painted.
        counter.paints = 0;
        QCoreApplication::processEvents();
        return counter.paints == 0;
      },
      5000))
      << "nothing else repaints the bar meanwhile";

  // Scrolls by the distance between the object's centre and the viewport's centre. The object's
  // place in the viewport changes with that, so its centre is worked out again for the click.
  view.ScrollToPosition(view.LogicalRectToClient(a.position).center() - view.viewport()->rect().center());
  const QPoint centre = view.LogicalRectToClient(a.position).center();
  ASSERT_TRUE(view.viewport()->rect().contains(centre));
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  QCoreApplication::processEvents();
  // Checked between press and release, so the repaint is known to come from the press.
  EXPECT_GT(counter.paints, 0) << "press";
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_EQ(Editor().SelectionList, std::vector<CDrawObj*>{&a});

  for (int id : {commands::kBold, commands::kItalic, commands::kUnderline, commands::kTextLeft}) {
    // Pending events are handled before the count is cleared, so a repaint left over from the
    // previous command is not credited to this one.
    QCoreApplication::processEvents();
    counter.paints = 0;
    frame->OnCommand(UINT(id));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << id;
  }
  // Bold was sent once to an object of normal weight, which leaves it at 700, the Windows weight
  // for bold.
  EXPECT_EQ(a.font.weight, 700);
}

// The raster driver's queue on the simulator, the user's default.
class DefaultQueueTest : public raster_testing::RasterQueueTest {
 public:
  platform::MessageBoxHook previousHook;
  void SetUp() override {
    RasterQueueTest::SetUp();
    Store(*raster_testing::DefaultRecord(), 9);
    // Done after the base set-up and the stored settings, so whatever asks for the default printer
    // finds a queue that is ready.
    ASSERT_TRUE(SetDefaultPrinterW(raster_testing::kQueue.c_str()));
  }
  CDrawDoc doc;
  DefaultPrinterSettings printer;
};

TEST_F(DefaultQueueTest, TheListFollowsTheLocaleAndB4LandscapeReachesTheDefaultQueuesSettings) {
  // This dialog is only read and never accepted, so it leaves the document and the printer
  // settings to the second one. The last argument picks the paper list: true gives letter to
  // ledger, false the list with B4.
  CPaperSetupDlg letter(doc, printer, true);
  ASSERT_EQ(letter.PaperList().count(), 3);
  EXPECT_EQ(letter.PaperList().itemText(0), "letter");
  EXPECT_EQ(letter.PaperList().itemText(2), "ledger");

  CPaperSetupDlg dialog(doc, printer, false);
  EXPECT_EQ(dialog.PaperList().itemText(1), "B4");
  EXPECT_TRUE(platform_testing::MnemonicFaults(dialog).empty());
  EXPECT_TRUE(platform_testing::CutTextFaults(dialog).empty());
  platform_testing::SaveScreenshot(dialog, "leafwright_page_setup");
  dialog.PaperList().setCurrentIndex(1);
  dialog.Landscape().setChecked(true);
  // Accepting writes the choice to two places, the document's page and the default queue's
  // settings.
  dialog.accept();
  EXPECT_EQ(doc.Page().paperIndex, 1);
  // The document counts orientation from 0 and the printer settings from 1, so landscape is 1 here
  // and 2 in dmOrientation.
  EXPECT_EQ(doc.Page().orientation, 1);
  EXPECT_EQ(doc.PageWidth(), 2332);
  EXPECT_EQ(doc.PageHeight(), 1728);
  ASSERT_TRUE(printer.Loaded());
  EXPECT_EQ(printer.Queue(), raster_testing::kQueue);
  const DEVMODEW* mode = printer.DevMode();
  EXPECT_EQ(mode->dmPaperSize, 12);
  // The paper stays described upright, its width smaller than its length, although the document's
  // page is now wider than high. The turn is carried by dmOrientation alone.
  EXPECT_EQ(mode->dmPaperWidth, 2048);
  EXPECT_EQ(mode->dmPaperLength, 2770);
  EXPECT_EQ(mode->dmOrientation, 2);
}

TEST_F(DefaultQueueTest, ThePrintedPageHasInkWhere218UnitsAnInchPutTheBoxAndNothingElse) {
  previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDOK; });
  CMainFrame frame;
  auto box = std::make_unique<CDrawRect>(DocRect{-400, 400, -200, 200}, CDrawRect::kRectangle);
  box->brush.colour = 0;
  frame.Document().AddObject(std::move(box));
  frame.View().OnGrid();  // the grid shows on screen only
  ASSERT_TRUE(frame.Print(raster_testing::kQueue));
  const devicesim::ReceivedHostJob job = Job(1);
  ASSERT_EQ(job.pages.size(), 1u);
  const devicesim::PageImage& page = job.pages[0];
  // All ink is the box: 200 units square at 218 units an inch on a 600 dpi page, its corner as far
  // from the page's top-left ink-free margin as the page's corner (-864, 1166) is from (-400, 400).
  const auto device = [](int units) { return int(units * 600 / 218); };
  // The bounds start inside out, so the first ink pixel sets all four. On a blank page x1 - x0
  // stays negative and the size check fails.
  int x0 = int(page.width), y0 = int(page.height), x1 = -1, y1 = -1;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      if (!page.White(x, y)) {
        x0 = std::min(x0, int(x));
        y0 = std::min(y0, int(y));
        x1 = std::max(x1, int(x));
        y1 = std::max(y1, int(y));
      }
  // 200 units are 200 * 600 / 218 = 550 dots, with two dots allowed for rounding at the edges.
  EXPECT_NEAR(x1 - x0, device(200), 2);
  EXPECT_NEAR(y1 - y0, device(200), 2);
  // The page's corner lands within the paper's unprintable margin (at most a quarter inch).
  EXPECT_NEAR(x0 - device(464), 0, 150);
  // The box's top lies 1166 - 400 = 766 units below the page's corner, which is 2108 dots. The
  // tolerance of 150 dots is a quarter inch at 600 dots an inch.
  EXPECT_NEAR(y0 - device(766), 0, 150);
  // The preview draws the same.
  const QImage preview = PreviewImage(frame.View(), 600);
  // In the preview the box runs from 464 to 664 across and from 766 to 966 down, so this point is
  // its centre. The others lie below the box, three pixels outside its left edge and three inside
  // its right edge.
  EXPECT_EQ(qGray(preview.pixel(device(564), device(866))), 0);
  EXPECT_EQ(qGray(preview.pixel(device(564), device(1500))), 255);
  EXPECT_EQ(qGray(preview.pixel(device(464) - 3, device(866))), 255);
  EXPECT_EQ(qGray(preview.pixel(device(664) - 3, device(866))), 0);
  platform::SetMessageBoxHook({});
}

// Hatched fills print as the preview shows them, one over paper and one, semitransparent, over a
// black box that shows between its lines: the page's ink is the preview's, not solid boxes.
TEST_F(DefaultQueueTest, HatchedFillsPrintAsThePreviewShowsThem) {
  previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDOK; });
  CMainFrame frame;
  auto hatched = [](DocRect r, std::int32_t hatch, std::int32_t semitransparent) {
    auto box = std::make_unique<CDrawRect>(r, CDrawRect::kRectangle);
    // The brush is given as style, colour and hatch: style 2 is the Windows hatched style, and the
    // colour is black.
    box->brush = {2, 0, hatch};
    box->semitransparent = semitransparent;
    return box;
  };
  auto black = std::make_unique<CDrawRect>(DocRect{100, 400, 300, 200}, CDrawRect::kRectangle);
  black->brush.colour = 0;
  frame.Document().AddObject(hatched({-400, 400, 0, 0}, 4, 0));
  frame.Document().AddObject(std::move(black));
  // Added after the black box, so it is drawn over it, and it reaches 50 units beyond it on every
  // side.
  frame.Document().AddObject(hatched({50, 450, 350, 150}, 3, 1));
  ASSERT_TRUE(frame.Print(raster_testing::kQueue));
  const devicesim::ReceivedHostJob job = Job(1);
  ASSERT_EQ(job.pages.size(), 1u);
  const devicesim::PageImage& page = job.pages[0];
  long printed = 0;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x) printed += !page.White(x, y);
  const QImage preview = PreviewImage(frame.View(), 600);
  long previewed = 0;
  // The preview may hold greys, so a pixel counts as ink when it is darker than the middle, 128.
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x) previewed += qGray(preview.pixel(x, y)) < 128;
  // Keeps the ratio below from dividing by zero, and keeps two blank pages from passing as equal.
  ASSERT_GT(previewed, 0);
  EXPECT_NEAR(double(printed) / double(previewed), 1.0, 0.05) << printed << " printed, " << previewed << " previewed";
  platform::SetMessageBoxHook({});
}

TEST_F(DefaultQueueTest, StartedWithPrintTheTemplateIsPrintedOnTheDefaultQueueAndTheWindowCloses) {
  previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDNO; });
  // A path with "/p" inside it is still the file to print.
  const std::filesystem::path folder = platform_testing::CurrentRoot() / "p" / "pat";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "a.cpt";
  {
    CDrawDoc source;
    auto box = std::make_unique<CDrawRect>(DocRect{-400, 400, -200, 200}, CDrawRect::kRectangle);
    box->brush.colour = 0;
    source.AddObject(std::move(box));
    const auto bytes = source.Serialize();
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the application opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  CLeafwrightApp app(platform_testing::CurrentRoot() / "prog" / "Leafwright");
  ASSERT_TRUE(app.InitInstance({u"/P", file.u16string()}));
  // Waiting runs the event loop, in which the printing and closing can take place. The hidden
  // window is the sign that both are over, and the job is read only after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.MainFrame()->isVisible(); }, 20000));
  EXPECT_EQ(app.MainFrame()->Document().PathName(), file.string());
  const devicesim::ReceivedHostJob job = Job(1);
  EXPECT_EQ(job.pages.size(), 1u);
  app.ExitInstance();
  platform::SetMessageBoxHook({});
}

// No queue is made the default here, so accepting has no printer settings to load. The paper
// choice must still reach the document.
TEST(PageSetupWithoutPrinterTest, TheChoiceStaysInTheDocument) {
  CDrawDoc doc;
  DefaultPrinterSettings printer;
  CPaperSetupDlg dialog(doc, printer, false);
  dialog.PaperList().setCurrentIndex(2);
  dialog.accept();
  EXPECT_EQ(doc.Page().paperIndex, 2);
  EXPECT_FALSE(printer.Loaded());
  EXPECT_EQ(doc.PageWidth(), 1728);
}

}  // namespace
}  // namespace leafwright
