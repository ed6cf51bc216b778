// The editing view offscreen at 96 dpi: its mapping at each zoom step, scroll sizes, painting and
// selection, with screenshots of a sample page.
#include <QImage>
#include <QMenu>

#include "leafwright/command_ids.h"
#include "platform_testing/screenshot.h"
#include "view_fixture.h"

namespace leafwright::testing {
namespace {

// Takes red from the lowest byte, as in a Windows COLORREF: 0xEAD6D2 gives red D2, green D6 and
// blue EA. qRgb sets full alpha, which is also what pixel() returns for an RGB32 image, so the two
// compare directly.
QRgb Rgb(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A small cover page: frames, a line, an ellipse, a caption and its field.
void AddSamplePage(CDrawDoc& doc) {
  // Hands the object to the document and returns a reference to it there, so fields can be set
  // after adding. The cast holds because the object was made as a CDrawRect on the same line.
  auto add = [&](DocRect r, CDrawRect::Shape shape) -> CDrawRect& {
    return static_cast<CDrawRect&>(doc.AddObject(std::make_unique<CDrawRect>(r, shape)));
  };
  add({-800, 1100, 800, 900}, CDrawRect::kRectangle).pen.widthX = 4;
  add({-800, 850, 800, 850}, CDrawRect::kLine);
  add({400, 700, 700, 500}, CDrawRect::kEllipse);
  CDrawRect& caption = add({-700, 700, -400, 640}, CDrawRect::kRectangle);
  caption.textBoxFlag = 1;
  caption.fieldKind = 1;
  caption.alignment = 3;
  caption.penFlag = 0;
  caption.text = "Recipient :";
  caption.font.height = -40;
  std::strcpy(caption.font.faceName, "Times New Roman");
  CDrawRect& field = add({-380, 700, 100, 640}, CDrawRect::kRectangle);
  field.fieldKind = 14;
  field.alignment = 1;
  field.penFlag = 0;
  field.text = "{Recipient's Name}";
  // Copied after the caption's height and face are set, so both texts share one font.
  field.font = caption.font;
}

TEST_F(ViewTest, ConvertersPutThePageCornerAtTheScrollOrigin) {
  struct Case {
    int step;
    QPoint centre;  // where the logical origin lands
  };
  // The scale halves with each step down: 864 units become 1728, 864, 432 and 216 pixels. At step
  // -2 the height is 1166 / 4 = 291.5, rounded to 292.
  const Case cases[] = {{1, {1728, 2332}}, {0, {864, 1166}}, {-1, {432, 583}}, {-2, {216, 292}}};
  for (const Case& c : cases) {
    SetZoom(c.step);
    EXPECT_EQ(view->LogicalToClient({-864, 1166}), QPoint(0, 0)) << "step " << c.step;
    EXPECT_EQ(view->LogicalToClient({0, 0}), c.centre) << "step " << c.step;
    EXPECT_EQ(view->ClientToLogical({0, 0}), (DocPoint{-864, 1166})) << "step " << c.step;
    const DocPoint back = view->ClientToLogical(c.centre);
    // Two units are the worst rounding error here: at step -2, client row 292 maps back to 1166 -
    // 4 * 292 = -2.
    EXPECT_LE(std::abs(back.x), 2) << "step " << c.step;
    EXPECT_LE(std::abs(back.y), 2) << "step " << c.step;
    // Left and right are passed the wrong way round; the result must still start at the page
    // corner with a positive size.
    EXPECT_EQ(view->LogicalRectToClient({0, 0, -864, 1166}), QRect(QPoint(0, 0), QSize(c.centre.x(), c.centre.y())))
        << "normalized, step " << c.step;
  }
  SetZoom(0);
  view->ScrollToPosition({100, 50});
  EXPECT_EQ(view->LogicalToClient({-864, 1166}), QPoint(-100, -50)) << "scrolled";
  // Adds the scroll offset to the corner: x = -864 + 100 = -764 and y = 1166 - 50 = 1116. Since y
  // grows upwards, top stays greater than bottom.
  EXPECT_EQ(view->ClientRectToLogical({0, 0}, {10, 10}), (DocRect{-764, 1116, -754, 1106})) << "not normalized";
}

TEST_F(ViewTest, ZoomStepsAndScrollSizes) {
  using namespace commands;
  // MulDiv rounds to the nearest whole number, so 866.5 becomes 867 and 1168.5 becomes 1169.
  EXPECT_EQ(view->ScrollSize(), QSize(867, 1169)) << "MulDiv(1733, 96, 192) x MulDiv(2337, 96, 192)";
  view->OnCommand(kZoomIn);
  // Fewer units per inch means a larger picture; each zoom in halves the value and each zoom out
  // doubles it.
  EXPECT_EQ(Editor().UnitsPerInch, 96);
  EXPECT_EQ(view->ScrollSize(), QSize(1733, 2337));
  view->OnCommand(kZoomIn);
  EXPECT_EQ(Editor().UnitsPerInch, 48);
  EXPECT_EQ(Editor().ZoomStep, 1);
  EXPECT_EQ(view->ScrollSize(), QSize(3466, 4674));
  EXPECT_FALSE(view->StateOf(kZoomIn).enabled);
  // Calls the handler directly, past the disabled command, to show that it keeps the limit itself.
  view->OnZoomIn();
  EXPECT_EQ(Editor().UnitsPerInch, 48) << "refused past the last step";
  // Three steps from 48 lead through 96 and 192 to 384, the other end of the range.
  for (int i = 0; i < 3; ++i) view->OnCommand(kZoomOut);
  EXPECT_EQ(Editor().UnitsPerInch, 384);
  EXPECT_EQ(Editor().ZoomStep, -2);
  EXPECT_EQ(view->ScrollSize(), QSize(433, 584)) << "MulDiv(1733, 96, 384) x MulDiv(2337, 96, 384)";
  EXPECT_FALSE(view->StateOf(kZoomOut).enabled);
  view->OnZoomOut();
  EXPECT_EQ(Editor().UnitsPerInch, 384);
}

TEST_F(ViewTest, GridAxesAreSolidAndUploadRenderingDrawsNoBackground) {
  // Step -1: x = 0 is client column 432, y = 0 row 583; the grid is 24 units (12 pixels).
  const QRgb grid = Rgb(0xEAD6D2);
  // Converted to RGB32 so that each pixel reads back with full alpha and can be compared with a
  // qRgb value.
  QImage page = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int axisColumn = 0, dottedColumn = 0;
  // Stops above row 583, the y = 0 axis, which would otherwise add a pixel to the dotted column.
  for (int y = 0; y < 583; ++y) {
    if (page.pixel(432, y) == grid) ++axisColumn;
    if (page.pixel(432 + 12, y) == grid) ++dottedColumn;
  }
  EXPECT_EQ(axisColumn, 583) << "the x = 0 axis is solid";
  EXPECT_GT(dottedColumn, 100) << "the grid line at x = 24";
  // Both limits are needed: too few hits would mean no line at all, and 583 would mean a solid
  // one.
  EXPECT_LT(dottedColumn, 500) << "is dotted";
  int axisRow = 0;
  for (int x = 0; x < 864; ++x) axisRow += page.pixel(x, 583) == grid;
  EXPECT_EQ(axisRow, 864) << "the y = 0 axis is solid";
  // The page ends at column 864 and its shadow lies just beyond, so column 880 is far enough out
  // to show the plain background.
  EXPECT_EQ(page.pixel(880, 10), Rgb(0xC0C0C0)) << "grey beside the page";
  EXPECT_EQ(page.pixel(866, 300), Rgb(0x242424)) << "the shadow";

  view->SetUploadRendering(true);
  page = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(page.pixel(880, 10), qRgb(255, 255, 255)) << "no grey";
  EXPECT_EQ(page.pixel(866, 300), qRgb(255, 255, 255)) << "no shadow";
  EXPECT_EQ(page.pixel(432, 100), qRgb(255, 255, 255)) << "no grid";
}

TEST_F(ViewTest, GridCommandTogglesAndSelectsTheMoveTool) {
  // Chooses another tool first, so that shape 0 further down can only come from the grid command.
  view->OnCommand(commands::kRectangleTool);
  EXPECT_TRUE(view->StateOf(commands::kGrid).checked);
  view->OnCommand(commands::kGrid);
  EXPECT_FALSE(view->GridShown());
  EXPECT_FALSE(view->StateOf(commands::kGrid).checked);
  EXPECT_EQ(Editor().CurrentToolShape, 0);
  const QImage page = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Column 432 is the x = 0 axis, drawn solid while the grid is on, so a white pixel there means
  // the grid is gone.
  EXPECT_EQ(page.pixel(432, 100), qRgb(255, 255, 255));
}

TEST_F(ViewTest, SelectionOperations) {
  CDrawRect& a = AddRect({-800, 1000, -700, 900});
  CDrawRect& b = AddRect({0, 100, 100, 0});
  CDrawRect& c = AddRect({500, -500, 600, -600});
  view->AddToSelection(&a, false);
  view->AddToSelection(&b, true);
  view->AddToSelection(&b, true);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&a, &b})) << "no object twice";
  view->AddToSelection(&c, false);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&c}));
  view->DeselectAndRepaint(&c, false);
  EXPECT_TRUE(view->IsSelected(&c)) << "without the flag nothing changes";
  view->DeselectAndRepaint(&c, true);
  EXPECT_TRUE(view->Selection().empty());
  // A client rectangle round the middle of the page takes b, in stacking order after a.
  view->AddToSelection(&a, false);
  // The rectangle covers only the corner of b at (0, 100), so touching an object is enough to
  // select it. Passing true keeps a, which was selected before.
  view->SelectInRect(view->LogicalToClient({-10, 110}), view->LogicalToClient({10, 90}), true);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&a, &b}));
  view->SelectInRect(view->LogicalToClient({-900, 1100}), view->LogicalToClient({900, -1100}), false);
  // Passing false starts the selection afresh, and the objects come back in stacking order.
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&a, &b, &c}));
  view->DropFromSelection(&b);
  view->ForgetSelected(&a);
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{&c}));
  // Measured from the page's top left corner, with y downwards: 500 + 864 = 1364 and 1166 + 500 =
  // 1666.
  EXPECT_EQ(view->PositionText(), "[ 1364, 1666 ]");
  EXPECT_EQ(view->SizeText(), "[ 100 x 100 ]");
}

// A landscape template read without printer settings attached: the view follows by itself.
TEST_F(ViewTest, PageExtentFollowsTheDocument) {
  CDrawDoc landscape;
  landscape.Page().orientation = 1;
  doc.Serialize(landscape.Serialize());
  // The long side, 2 * 1166. The page corner moves with it to (-1166, 864), and the scroll size
  // swaps its two values.
  EXPECT_EQ(doc.PageWidth(), 2332);
  EXPECT_EQ(view->ScrollSize(), QSize(1169, 867)) << "landscape";
  EXPECT_EQ(view->LogicalToClient({-1166, 864}), QPoint(0, 0));
  doc.Serialize(CDrawDoc().Serialize());
  EXPECT_EQ(view->ScrollSize(), QSize(867, 1169)) << "portrait again";
}

TEST_F(ViewTest, ScreenshotsOfTheSamplePage) {
  AddSamplePage(doc);
  for (const int step : {1, 0, -1, -2}) {
    SetZoom(step);
    EXPECT_TRUE(platform_testing::SaveScreenshot(*window, QString("draw_view_zoom_%1").arg(step)));
  }
  SetZoom(-1);
  // Picks by stacking order the thick frame and the ellipse, so the order in which AddSamplePage
  // adds its objects matters here.
  view->AddToSelection(doc.Objects()[0].get(), false);
  view->AddToSelection(doc.Objects()[2].get(), true);
  EXPECT_TRUE(platform_testing::SaveScreenshot(*window, "draw_view_handles"));
}

}  // namespace
}  // namespace leafwright::testing
