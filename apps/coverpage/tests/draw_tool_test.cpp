// The drawing tools and the view's input, driven by mouse and key events on the view.
#include <QMenu>
#include <QScrollBar>

#include "leafwright/command_ids.h"
#include "leafwright/in_place_text_box.h"
#include "platform_testing/screenshot.h"
#include "view_fixture.h"

namespace leafwright::testing {
namespace {

using namespace commands;

// Widens top to 64 bits before subtracting, so extreme coordinates cannot overflow. The absolute
// value accepts a rectangle drawn upwards as well as downwards.
std::int64_t Height(const CDrawObj& object) {
  return std::llabs(std::int64_t{object.position.top} - object.position.bottom);
}

TEST_F(ViewTest, PressRightOfOrBelowThePageDoesNothing) {
  SetZoom(-2);  // the page is 432 x 583 pixels
  CDrawRect& kept = AddRect({-100, 100, 100, -100});
  // Each tool is tried at three points: past x = 432 only, past y = 583 only, and past both. The
  // drag runs further away from the page, so it never crosses paper.
  for (const int tool : {kMoveTool, kRectangleTool, kTextTool, kLineTool, kEllipseTool, kFreehandTool}) {
    for (const QPoint at : {QPoint(600, 100), QPoint(100, 650), QPoint(600, 650)}) {
      view->OnCommand(tool);
      // Passing false replaces the selection, so each round starts with kept alone whatever
      // choosing the tool did to it. A press taken for a click on empty paper would clear it and
      // fail the check below.
      view->AddToSelection(&kept, false);
      Drag(at, at + QPoint(30, 30));
      EXPECT_EQ(doc.Objects().size(), 1u) << "tool " << tool << " at " << at.x() << "," << at.y();
      EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&kept}) << "tool " << tool;
      EXPECT_EQ(kept.position, (DocRect{-100, 100, 100, -100}));
    }
  }
}

TEST_F(ViewTest, ClickWithTheRectangleToolOnEmptyPaperCreatesNothing) {
  CDrawRect& other = AddRect({-800, 1100, -700, 1000});
  view->AddToSelection(&other, false);
  view->OnCommand(kRectangleTool);
  // At the starting zoom a pixel is two units, so this point is (600 - 864, 1166 - 800) = (-264,
  // 366), well clear of the other rectangle. Press and release at one spot give the stroke no
  // size.
  Press({300, 400});
  Release({300, 400});
  EXPECT_EQ(doc.Objects().size(), 1u);
  // The press still clears the old selection, though no object comes of it.
  EXPECT_TRUE(view->Selection().empty());
}

TEST_F(ViewTest, StrokesGetTheirSmallestSize) {
  SetZoom(0);
  struct Case {
    int tool;
    std::int64_t height;
  };
  for (const Case c : {Case{kRectangleTool, 1}, Case{kEllipseTool, 2}, Case{kTextTool, 1}}) {
    const std::size_t before = doc.Objects().size();
    view->OnCommand(c.tool);
    // A level stroke: 120 pixels wide and no height, which at step 0 is 120 units. The height
    // found afterwards is thus the tool's minimum, while the width must stay as drawn.
    Drag({100, 100}, {220, 100});
    ASSERT_EQ(doc.Objects().size(), before + 1) << c.tool;
    const CDrawObj& made = *doc.Objects().back();
    EXPECT_EQ(Height(made), c.height) << c.tool;
    EXPECT_EQ(std::llabs(std::int64_t{made.position.right} - made.position.left), 120) << c.tool;
    // The new object ends up as the only one selected. The cast only matches the pointer type of
    // Selection(), since made is a const reference.
    EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{const_cast<CDrawObj*>(&made)});
    // Closes whatever editor the stroke may have opened, so the next tool starts without one.
    view->CloseTextEditors();
  }
  EXPECT_EQ(doc.Objects().back()->textBoxFlag, 1) << "the Text Object tool makes a text box";
  view->OnCommand(kLineTool);
  Drag({100, 300}, {200, 400});
  const CDrawObj& line = *doc.Objects().back();
  EXPECT_EQ(line.objectType, 3);
  // At step 0, x is the client x minus 864 and y is 1166 minus the client y, so the line runs from
  // (-764, 866) to (-664, 766). Its ends are kept in the order they were drawn.
  EXPECT_EQ(line.position, (DocRect{100 - 864, 1166 - 300, 200 - 864, 1166 - 400}));
  EXPECT_EQ(Editor().UndoAvailable, 1);
  view->OnEditUndo();
  EXPECT_EQ(doc.Objects().size(), 3u) << "undo removes the line drawn after the tool was chosen";
}

TEST_F(ViewTest, ADraggedSelectionStopsAtThePageEdge) {
  SetZoom(-2);
  CDrawRect& object = AddRect({0, 100, 200, 0});
  // The grab point is taken from the mapping, not written as pixels, so it stays on the object if
  // the zoom changes.
  const QPoint centre = view->LogicalRectToClient(object.position).center();
  Press(centre);
  EXPECT_EQ(Editor().DragState, 2);
  // At step -2 a pixel is four units, so this asks for 2400 units to the right. Only 664 are free
  // between the object's right edge at 200 and the page's at 864.
  Move(centre + QPoint(600, 0));
  Release(centre + QPoint(600, 0));
  EXPECT_EQ(object.position.right, 864) << "the right edge on the page's";
  EXPECT_EQ(object.position.right - object.position.left, 200);
  EXPECT_EQ(object.position.top, 100);
  EXPECT_FALSE(view->CursorClip()) << "the clip ends with the drag";
  view->OnEditUndo();
  // Reads the position through the document again, so the check does not depend on the earlier
  // reference still naming the live object after an undo.
  EXPECT_EQ(doc.Objects().front()->position, (DocRect{0, 100, 200, 0})) << "a move takes one snapshot";
}

TEST_F(ViewTest, ADraggedPictureIsDrawnInFullOnlyOnceReleased) {
  SetZoom(-2);
  // A solid black picture makes its centre pixel a plain test for whether it was painted; an
  // outline alone would leave that pixel light.
  QImage black(200, 100, QImage::Format_RGB32);
  black.fill(Qt::black);
  auto made = std::make_unique<CDrawImage>(DocRect{0, 100, 200, 0});
  made->SetPicture(black);
  made->pictureFlag = 1;
  CDrawObj& picture = doc.AddObject(std::move(made));
  // Works out the centre from the current position on every call, so the same check holds before,
  // during and after the move.
  auto inkAtCentre = [&] {
    const QImage page = Viewport()->grab().toImage();
    return page.pixelColor(view->LogicalRectToClient(picture.position).center()) == Qt::black;
  };
  ASSERT_TRUE(inkAtCentre());
  const QPoint centre = view->LogicalRectToClient(picture.position).center();
  Press(centre);
  Move(centre + QPoint(30, 0));
  ASSERT_EQ(Editor().DragState, 2);
  EXPECT_FALSE(inkAtCentre()) << "only the outline while the button is held";
  Release(centre + QPoint(30, 0));
  EXPECT_TRUE(inkAtCentre());
}

TEST_F(ViewTest, ShiftClickAndShiftNet) {
  SetZoom(-2);
  CDrawRect& a = AddRect({-600, 600, -400, 400});
  CDrawRect& b = AddRect({400, 600, 600, 400});
  CDrawRect& c = AddRect({400, -400, 600, -600});
  const QPoint atA = view->LogicalRectToClient(a.position).center();
  const QPoint atB = view->LogicalRectToClient(b.position).center();
  // A drag that ends where it began is a plain click, and without Shift it selects a alone.
  Drag(atA, atA);
  Drag(atB, atB, Qt::ShiftModifier);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&a, &b}));
  Drag(atA, atA, Qt::ShiftModifier);
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&b}) << "shift-click takes a selected object out";
  // A net over c from empty paper, with Shift, adds it.
  Drag(view->LogicalToClient({300, -300}), view->LogicalToClient({700, -700}), Qt::ShiftModifier);
  // c is appended after b: with Shift the net keeps what was selected before it.
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&b, &c}));
  Drag(view->LogicalToClient({-700, 700}), view->LogicalToClient({-300, 300}));
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&a}) << "a net without Shift starts over";
}

TEST_F(ViewTest, AutoscrollWaitsHalfASecondAndForTheArmedPoint) {
  SetZoom(0);
  const int width = Viewport()->width();
  // Places a 50 x 50 object 50 pixels short of the right edge of the client area, whatever the
  // window's width: at step 0, client x is the logical x plus 864.
  CDrawRect& object = AddRect({width - 100 - 864, 1066, width - 50 - 864, 1016});
  const QPoint centre = view->LogicalRectToClient(object.position).center();
  Press(centre);
  Move(centre + QPoint(200, 0));
  // The move asks for 200 pixels, but the object stops after the 50 that were free.
  EXPECT_EQ(Right(view->LogicalRectToClient(object.position)), width) << "held in the client area";
  EXPECT_FALSE(view->AutoScrollArmed()) << "within 500 ms of the press";
  // The clock is set by hand, so the 500 ms limit can be tested to the millisecond. The wait must
  // be exceeded: 500 is too early and 501 arms the scroll.
  clock.Advance(std::chrono::milliseconds(500));
  Move(centre + QPoint(200, 0));
  EXPECT_FALSE(view->AutoScrollArmed()) << "500 ms exactly";
  clock.Advance(std::chrono::milliseconds(1));
  Move(centre + QPoint(200, 0));
  EXPECT_TRUE(view->AutoScrollArmed());
  // Taken after the object has reached the edge, so the difference below is due to scrolling
  // alone.
  const std::int32_t left = object.position.left;
  // The scroll steps come from a real timer, unlike the scripted clock, so the event loop has to
  // run. The wait ends once 100 pixels have been scrolled, or fails after 5 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->ScrollPosition().x() >= 100; }, 5000));
  EXPECT_EQ(view->ScrollPosition().y(), 0) << "only to the right";
  EXPECT_GE(object.position.left - left, 100) << "the selection travels with the scroll";
  // The object travels in whole steps of 50 units, so any other remainder would mean it drifted
  // from the scroll.
  EXPECT_EQ((object.position.left - left) % 50, 0);

  // Away from the edge the timer stops, and a late tick does nothing.
  Move(centre - QPoint(300, 0));
  EXPECT_FALSE(view->AutoScrollArmed());
  const QPoint scrolled = view->ScrollPosition();
  view->AutoScrollStep();
  EXPECT_EQ(view->ScrollPosition(), scrolled);
  Release(centre - QPoint(300, 0));
}

TEST_F(ViewTest, ArrowKeysMoveByThreeTimesTheRepeatInOneUndoStep) {
  SetZoom(-2);
  CDrawRect& inside = AddRect({0, 100, 200, 0});
  CDrawRect& atEdge = AddRect({700, 100, 864, 0});
  view->AddToSelection(&inside, false);
  view->AddToSelection(&atEdge, true);
  Key(Qt::Key_Right, 4);
  Key(Qt::Key_Right, 2);
  Key(Qt::Key_Right, 1, QEvent::KeyRelease);
  // Two presses with repeats 4 and 2 move it 3 * (4 + 2) = 18 units to the right.
  EXPECT_EQ(inside.position, (DocRect{18, 100, 218, 0}));
  // Each object is checked against the page on its own: this one stays at the edge without holding
  // back the other.
  EXPECT_EQ(atEdge.position, (DocRect{700, 100, 864, 0})) << "would leave the page";
  Key(Qt::Key_Up, 1);
  Key(Qt::Key_Down, 2);
  // Up once and down twice come to 3 - 6 = -3 units. No key is released in between, so both
  // directions belong to one run.
  EXPECT_EQ(inside.position, (DocRect{18, 97, 218, -3}));
  Key(Qt::Key_Down, 1, QEvent::KeyRelease);
  view->OnEditUndo();
  // The release ended the first run, so undo goes back to x = 18 and not to 0.
  EXPECT_EQ(doc.Objects()[0]->position, (DocRect{18, 100, 218, 0})) << "the second run was one step";
}

TEST_F(ViewTest, ArrowKeysWithoutSelectionScroll) {
  // At this step the page is larger than the window, which leaves the scroll bars room for a full
  // page step.
  SetZoom(0);
  Key(Qt::Key_End);
  EXPECT_EQ(view->ScrollPosition(),
            QPoint(view->horizontalScrollBar()->maximum(), view->verticalScrollBar()->maximum()));
  Key(Qt::Key_Home);
  EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
  Key(Qt::Key_Right);
  EXPECT_EQ(view->ScrollPosition().x(), view->horizontalScrollBar()->pageStep());
}

TEST_F(ViewTest, TabWrapsToTheBottomMost) {
  // The names mean stacking order, which is the order of adding; all three lie at the same height
  // on the page.
  CDrawRect& bottom = AddRect({0, 10, 10, 0});
  CDrawRect& middle = AddRect({20, 10, 30, 0});
  CDrawRect& top = AddRect({40, 10, 50, 0});
  view->AddToSelection(&top, false);
  Key(Qt::Key_Tab);
  // top is the last object, so Tab goes round to the first one added.
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&bottom});
  Key(Qt::Key_Tab);
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&middle});
  view->AddToSelection(&top, true);
  Key(Qt::Key_Tab);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&middle, &top})) << "with two selected Tab only repaints";
}

TEST_F(ViewTest, DoubleClickReachesOnlyTheMoveTool) {
  SetZoom(0);
  CDrawRect& text = AddRect({-700, 1100, -400, 1000});
  text.textBoxFlag = 1;
  text.alignment = 1;
  const QPoint at = view->LogicalRectToClient(text.position).center();
  view->OnCommand(kRectangleTool);
  // Sent while the rectangle tool is active, so the text object under the pointer must not open
  // for editing.
  Mouse(QEvent::MouseButtonDblClick, at);
  Release(at);
  EXPECT_EQ(view->TextEditorOf(&text), nullptr);
  view->OnCommand(kMoveTool);
  // The first click of a real double click, which arrives as press and release before the
  // double-click event.
  Drag(at, at);
  Mouse(QEvent::MouseButtonDblClick, at);
  Release(at);
  EXPECT_NE(view->TextEditorOf(&text), nullptr);
}

TEST_F(ViewTest, ContextMenus) {
  SetZoom(-2);
  CDrawRect& object = AddRect({-100, 100, 100, -100});
  CDrawRect& other = AddRect({300, 300, 400, 200});
  const QPoint onObject = view->LogicalRectToClient(object.position).center();
  view->AddToSelection(&other, false);

  // A right click during a drag ends it first.
  Press(view->LogicalRectToClient(other.position).center());
  ASSERT_TRUE(view->CursorClip());
  RightClick(onObject);
  // The right click must drop the capture and the clip itself, since no left release follows to do
  // it.
  EXPECT_EQ(Editor().CaptureActive, 0);
  EXPECT_EQ(Editor().ButtonReleased, 1);
  EXPECT_FALSE(view->CursorClip());
  QMenu* menu = view->ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "147");
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{&object}) << "the object under the click alone";
  const auto items = menu->actions();
  // Stops the test before an index could run past the end. actions() lists separators too, so the
  // positions below fix the whole layout of the menu, not just its texts.
  ASSERT_GE(items.size(), 17);
  EXPECT_EQ(items[0]->text(), "Cu&t\tCtrl+X");
  EXPECT_EQ(items[5]->text(), "&Config Object...");
  EXPECT_EQ(items[9]->text(), "Text &Alignment");
  EXPECT_EQ(items[9]->menu()->actions()[0]->text(), "&Left Alignment");
  EXPECT_EQ(items[16]->text(), "&Align Objects");
  EXPECT_EQ(items[16]->menu()->actions()[3]->text(), "Align &Bottom");
  EXPECT_FALSE(items[16]->menu()->actions()[0]->isEnabled()) << "aligning needs two objects";
  EXPECT_TRUE(platform_testing::SaveScreenshot(*menu, "context_menu_object"));
  menu->close();
  // Lets pending events run, so the closed menu is dealt with before the next right click.
  QTest::qWait(0);

  // Empty paper away from both rectangles, which brings up the page's menu and clears the
  // selection.
  RightClick(view->LogicalToClient({-700, -900}));
  menu = view->ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "148");
  EXPECT_TRUE(view->Selection().empty());
  const auto page = menu->actions();
  ASSERT_GE(page.size(), 14);
  EXPECT_EQ(page[0]->text(), "&Undo\tCtrl+Z");
  EXPECT_EQ(page[4]->text(), "Zoom &In");
  EXPECT_EQ(page[7]->text(), "&Recipient");
  EXPECT_EQ(page[8]->text(), "&Sender");
  EXPECT_EQ(page[9]->text(), "&Comment");
  EXPECT_EQ(page[9]->menu()->actions()[1]->text(), "&Message");
  EXPECT_EQ(page[11]->text(), "Pictu&re");
  EXPECT_EQ(page[13]->text(), "&Draw Object");
  EXPECT_EQ(page[13]->menu()->actions()[0]->text(), "&Move");
  EXPECT_TRUE(platform_testing::SaveScreenshot(*menu, "context_menu_page"));
  // A command from the menu reaches the view.
  page[13]->menu()->actions()[4]->trigger();
  EXPECT_EQ(Editor().CurrentToolShape, 4);
  menu->close();
  QTest::qWait(0);

  // The page is 432 pixels wide at this step, so x = 700 lies beside it. The null result also
  // shows that the earlier menu is no longer reported.
  RightClick({700, 100});
  EXPECT_EQ(view->ContextMenu(), nullptr) << "right of the page";
}

}  // namespace
}  // namespace leafwright::testing
