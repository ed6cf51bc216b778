// The editing commands: undo, the clipboard, stacking order, aligning, text format, fields and
// pictures.
#include <FreeImage.h>

#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <fstream>

#include "leafwright/command_ids.h"
#include "leafwright/object_list.h"
#include "platform_testing/fresh_root.h"
#include "view_fixture.h"

namespace leafwright::testing {
namespace {

using namespace commands;

// Drives the view's editing commands on the fixture's document and checks what they leave in the
// object list, the selection, the shown messages and the shared Editor() state. Tests add
// rectangles, select them with AddToSelection, whose second argument extends the selection instead
// of replacing it, and then issue commands. Rectangles are left, top, right, bottom with y growing
// upward, and the portrait page's top left corner is -864, 1166, so moving down lowers y.
// Positions copies rectangles by value, so a list taken before an undo can be compared with the
// objects found after it.
std::vector<DocRect> Positions(const CDrawDoc& doc) {
  std::vector<DocRect> positions;
  for (const auto& object : doc.Objects()) positions.push_back(object->position);
  return positions;
}

// The snapshot has to cover the page settings as well as the objects: paper index 2 and the text
// "kept" are in place before it is taken, and both are changed afterwards. The restored object is
// read through doc.Objects(), because the one behind a was deleted and must not be touched again.
TEST_F(ViewTest, UndoRestoresObjectsAndPageSettingsOnce) {
  CDrawRect& a = AddRect({0, 100, 100, 0});
  a.text = "kept";
  doc.Page().paperIndex = 2;
  view->TakeUndoSnapshot();
  view->AddToSelection(&a, false);
  view->OnEditDelete();
  doc.Page().paperIndex = 1;
  AddRect({200, 300, 300, 200});
  ASSERT_TRUE(view->StateOf(kUndo).enabled);
  view->OnCommand(kUndo);
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Objects()[0]->text, "kept");
  EXPECT_EQ(doc.Page().paperIndex, 2);
  EXPECT_TRUE(view->Selection().empty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(view->StateOf(kUndo).enabled) << "undo cannot be undone";
}

// A restore that fails halfway must be all or nothing: both rectangles stay, one message appears,
// and undo remains on offer.
TEST_F(ViewTest, DamagedSnapshotLeavesTheDocumentAndShowsTheError) {
  AddRect({0, 100, 100, 0});
  view->TakeUndoSnapshot();
  AddRect({200, 300, 300, 200});
  const std::vector<DocRect> before = Positions(doc);
  const auto size = std::filesystem::file_size(Editor().UndoSnapshotFile);
  // Cutting seven bytes off the end leaves a file that starts correctly but stops early, so the
  // fault only shows once reading is under way.
  std::filesystem::resize_file(Editor().UndoSnapshotFile, size - 7);
  Editor().UndoAvailable = 1;
  view->OnEditUndo();
  EXPECT_EQ(Positions(doc), before);
  EXPECT_EQ(messages, std::vector<std::u16string>{u"Command failed."});
  EXPECT_EQ(Editor().UndoAvailable, 1);
}

// Each paste moves a further 10 right and 10 down from the copied position, although the copy was
// made once. The list grows from two originals to objects 2 and 3, then 4 and 5. The line that
// starts at -50, 50 therefore lands at -30, 30 on the second paste, and only the newest pair ends
// up selected.
TEST_F(ViewTest, PastingTwiceLandsTwentyRightAndDown) {
  CDrawRect& a = AddRect({0, 100, 100, 0});
  CDrawRect& line = AddRect({-50, 50, 50, -50}, CDrawRect::kLine);
  view->AddToSelection(&a, false);
  view->AddToSelection(&line, true);
  view->OnCommand(kCopy);
  ASSERT_TRUE(view->StateOf(kPaste).enabled);
  view->OnCommand(kPaste);
  view->OnCommand(kPaste);
  ASSERT_EQ(doc.Objects().size(), 6u);
  EXPECT_EQ(doc.Objects()[2]->position, (DocRect{10, 90, 110, -10}));
  EXPECT_EQ(doc.Objects()[4]->position, (DocRect{20, 80, 120, -20}));
  EXPECT_EQ(doc.Objects()[5]->position, (DocRect{-30, 30, 70, -70}));
  EXPECT_EQ(view->Selection(), (std::vector<CDrawObj*>{doc.Objects()[4].get(), doc.Objects()[5].get()}));
  // Pasted objects must point at the document that received them.
  EXPECT_EQ(doc.Objects()[4]->document, &doc);
}

// Paste is offered for a bitmap only when no text lies beside it, and text alone does not enable
// it. The bitmap case has to stay last in the list, since the paste after the loop uses whatever
// the clipboard still holds.
TEST_F(ViewTest, PasteFollowsWhatTheClipboardHolds) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QImage bitmap(30, 20, QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  struct Case {
    const char* what;
    bool text, image;
    bool enabled;
  };
  for (const Case c : {Case{"text and bitmap", true, true, false}, Case{"text", true, false, false},
                       Case{"bitmap", false, true, true}}) {
    auto* data = new QMimeData;
    if (c.text) data->setText("words");
    if (c.image) data->setImageData(bitmap);
    // The clipboard takes ownership of the mime data, so each pass allocates a new object and none
    // is deleted here.
    clipboard->setMimeData(data);
    EXPECT_EQ(view->StateOf(kPaste).enabled, c.enabled) << c.what;
  }
  view->OnCommand(kPaste);
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Objects()[0]->pictureFlag, 1);
  // One pixel becomes one logical unit at the page's top left corner: 30 wide gives -864 to -834,
  // and 20 high gives 1166 down to 1146.
  EXPECT_EQ(Normalized(doc.Objects()[0]->position), (DocRect{-864, 1146, -834, 1166}));

  // Bytes from another program that do not read as an object list add nothing.
  auto* foreign = new QMimeData;
  // The length is passed explicitly because the second byte is zero and would otherwise end the
  // string after one byte.
  foreign->setData(kNativeClipboardMime, QByteArray("\x05\x00\xff\xffjunk", 8));
  clipboard->setMimeData(foreign);
  view->OnCommand(kPaste);
  EXPECT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(messages.size(), 1u);
}

// Only the rectangle on the page is scaled, not the stored picture. The width 3000 shrinks to the
// page's 1728, a factor of 0.576, so the height 1000 becomes 576 and the bottom edge is 1166 - 576
// = 590.
TEST_F(ViewTest, ALargeBitmapIsFittedToThePage) {
  QImage bitmap(3000, 1000, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  ASSERT_TRUE(view->PasteBitmap(bitmap));
  const CDrawObj& picture = *doc.Objects().back();
  EXPECT_EQ(Normalized(picture.position), (DocRect{-864, 590, 864, 1166}));
  // The file written is a BMP of the bitmap's own size.
  FIBITMAP* read = FreeImage_Load(FIF_BMP, picture.picturePath.string().c_str(), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(read), 3000u);
  EXPECT_EQ(FreeImage_GetHeight(read), 1000u);
  FreeImage_Unload(read);
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{const_cast<CDrawObj*>(&picture)});
  EXPECT_FALSE(view->InsertPictureFile(platform_testing::CurrentRoot() / "missing.bmp"));
}

// The picture file holds a single byte and is no real image, as only its existence matters. Cut
// must fill the clipboard before it removes the object, or the paste that follows would have
// nothing to add. That paste is shifted by 10 like one after a copy, although the original is
// gone.
TEST_F(ViewTest, DeleteAndCutRemoveTheSelection) {
  CDrawRect& a = AddRect({0, 100, 100, 0});
  CDrawRect& b = AddRect({200, 100, 300, 0});
  const std::filesystem::path picture = platform_testing::CurrentRoot() / "picture.bmp";
  std::ofstream(picture) << "x";
  a.picturePath = picture;
  view->AddToSelection(&a, false);
  view->OnCommand(kDelete);
  EXPECT_EQ(doc.Objects().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(picture)) << "the object's own picture file goes with it";
  view->AddToSelection(&b, false);
  view->OnCommand(kCut);
  EXPECT_TRUE(doc.Objects().empty());
  EXPECT_TRUE(view->Selection().empty());
  view->OnCommand(kPaste);
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Objects()[0]->position, (DocRect{210, 90, 310, -10}));
}

// The list runs from back to front, so the last object is the topmost. The three rectangles
// coincide, which leaves the order of the pointers as the only thing to compare.
TEST_F(ViewTest, StackingOrder) {
  CDrawRect& a = AddRect({0, 10, 10, 0});
  CDrawRect& b = AddRect({0, 10, 10, 0});
  CDrawRect& c = AddRect({0, 10, 10, 0});
  auto order = [&] {
    std::vector<const CDrawObj*> objects;
    for (const auto& object : doc.Objects()) objects.push_back(object.get());
    return objects;
  };
  doc.SetModifiedFlag(false);
  view->AddToSelection(&c, false);
  // c is already in front, so this moves nothing, yet the document still counts as modified and no
  // undo step is recorded.
  view->OnCommand(kBringForward);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &b, &c}));
  EXPECT_TRUE(doc.IsModified()) << "only the modified flag changes";
  EXPECT_EQ(Editor().UndoAvailable, 0);
  view->OnCommand(kSendToBack);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&c, &a, &b}));
  view->OnCommand(kBringForward);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &c, &b}));
  view->OnCommand(kBringToFront);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &b, &c}));
  view->OnCommand(kSendBackward);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &c, &b}));
  // Steps past the end are clamped: c goes from index 1 to index 0 instead of five places back.
  view->MoveBackwardBy(5);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&c, &a, &b}));
  view->MoveForwardBy(2);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &b, &c}));
  // A negative count reverses the direction, so c drops one place, from index 2 to index 1.
  view->MoveForwardBy(-1);
  EXPECT_EQ(order(), (std::vector<const CDrawObj*>{&a, &c, &b}));
}

// The target edge is the outermost one among the selected objects, and each object keeps its size.
// Aligning left uses -900, so the 1000 wide rectangle spans -900 to 100. Aligning right then uses
// that new 100, which puts the 100 wide one at 0 to 100. For the line drawn right to left, the
// left member holds the greater x, so its edges are compared and moved without swapping the two
// members.
TEST_F(ViewTest, AlignEdges) {
  CDrawRect& offPage = AddRect({-900, 100, -800, 0});
  CDrawRect& wide = AddRect({-200, 300, 800, 200});
  CDrawRect& line = AddRect({500, -100, 300, -200}, CDrawRect::kLine);  // drawn right to left
  view->AddToSelection(&offPage, false);
  view->AddToSelection(&wide, true);
  view->AddToSelection(&line, true);
  view->OnCommand(kAlignLeft);
  EXPECT_EQ(offPage.position, (DocRect{-900, 100, -800, 0}));
  EXPECT_EQ(wide.position, (DocRect{-900, 300, 100, 200})) << "aligned to the edge off the page";
  EXPECT_EQ(line.position, (DocRect{-700, -100, -900, -200})) << "keeps its direction";
  EXPECT_EQ(line.horizontalSwap, 1);
  view->OnCommand(kAlignRight);
  EXPECT_EQ(offPage.position, (DocRect{0, 100, 100, 0}));
  EXPECT_EQ(line.position, (DocRect{100, -100, -100, -200}));
  view->OnCommand(kAlignTop);
  EXPECT_EQ(offPage.position.top, 300);
  EXPECT_EQ(Editor().DragState, 3);
}

// Alignment 1 is left and 3 is right, and the menu's check mark follows the selected text box. The
// styles are applied to a mixed selection, where the plain shape has to keep its font. Bold is a
// toggle between weight 700 and 0, not a setting.
TEST_F(ViewTest, TextAlignmentAndStyle) {
  CDrawRect& text = AddRect({0, 100, 300, 0});
  text.textBoxFlag = 1;
  text.alignment = 1;
  CDrawRect& shape = AddRect({0, 300, 100, 200});
  view->AddToSelection(&text, false);
  EXPECT_TRUE(view->StateOf(kTextLeft).checked);
  view->OnCommand(kTextRight);
  EXPECT_EQ(text.alignment, 3);
  EXPECT_TRUE(view->StateOf(kTextRight).checked);
  view->AddToSelection(&shape, true);
  view->OnFontStyle(kBold);
  view->OnFontStyle(kItalic);
  view->OnFontStyle(kUnderline);
  EXPECT_EQ(text.font.weight, 700);
  EXPECT_EQ(text.font.italic, 1);
  EXPECT_EQ(text.font.underline, 1);
  EXPECT_EQ(shape.font.weight, 0) << "only text boxes and fields";
  view->OnFontStyle(kBold);
  EXPECT_EQ(text.font.weight, 0);
}

// A field command adds a caption and a placeholder side by side, one fifth into the visible part
// of the page. Both boxes are sized by character count: "Recipient :" has 11 characters, so it is
// 231 wide, and the placeholder of 18 characters starts one free unit later, at 12 units.
TEST_F(ViewTest, FieldCommandsPlaceCaptionAndPlaceholder) {
  // 96 dpi, height -35: character unit 21, height 35. Step -1 at the origin: the client area's
  // logical top is 1166 and its left edge the page's.
  const int clientHeight = Viewport()->height();
  const DocRect visible = view->ClientRectToLogical({0, 0}, {Viewport()->width(), clientHeight});
  // The visible area stops at the page's right edge. With a window reaching past 864, x is -864 +
  // 1728 / 5 = -519 in whole numbers.
  const int right = std::min(visible.right, 864);
  const int x = -864 + (right + 864) / 5;
  const int fifth = 1166 + (visible.bottom - 1166) / 5;
  view->OnCommand(32780);  // recipient name
  ASSERT_EQ(doc.Objects().size(), 2u);
  const CDrawObj& caption = *doc.Objects()[0];
  const CDrawObj& placeholder = *doc.Objects()[1];
  EXPECT_EQ(caption.text, "Recipient :");
  EXPECT_EQ(caption.position, (DocRect{x, fifth, x + 21 * 11, fifth - 35}));
  EXPECT_EQ(caption.fieldKind, 1);
  EXPECT_EQ(caption.alignment, 3);
  EXPECT_EQ(caption.textBoxFlag, 1);
  EXPECT_EQ(caption.font.height, -27);
  EXPECT_EQ(caption.penFlag, 0);
  EXPECT_EQ(placeholder.text, "{Recipient's Name}");
  EXPECT_EQ(placeholder.position, (DocRect{x + 21 * 12, fifth, x + 21 * 12 + 21 * 18, fifth - 35}));
  EXPECT_EQ(placeholder.fieldKind, 14);
  EXPECT_EQ(placeholder.alignment, 1);
  EXPECT_EQ(placeholder.fontColourName, "Black");
  EXPECT_EQ(view->Selection().size(), 2u);
  view->OnCommand(32781);
  EXPECT_EQ(doc.Objects()[2]->position.top, fifth) << "the row does not move";
  view->OnCommand(32793);  // comment
  const CDrawObj& comment = *doc.Objects().back();
  // The comment box starts a quarter of the way down instead of a fifth, and its 210 height equals
  // six character heights of 35.
  const int quarter = 1166 + (visible.bottom - 1166) / 4;
  EXPECT_EQ(comment.position, (DocRect{x + 21 * 9, quarter, x + 21 * 9 + 1100, quarter - 210}));
  EXPECT_EQ(comment.fieldKind, 26);
  view->OnCommand(kUndo);
  EXPECT_EQ(doc.Objects().size(), 4u) << "one undo step a command";

  // Scrolled right of the page's left edge, the row still starts a fifth into the page.
  view->ScrollToPosition({200, 0});
  // Scrolling changes the visible right edge, so it is measured again, while the distance is still
  // counted from -864 and not from the visible left edge. Four objects remain after the undo,
  // which puts the new caption at index 4.
  const DocRect scrolled = view->ClientRectToLogical({0, 0}, {Viewport()->width(), clientHeight});
  view->OnCommand(32792);  // send date
  EXPECT_EQ(doc.Objects()[4]->position.left, -864 + (std::min(scrolled.right, 864) + 864) / 5);
}

// The picture command opens a modal dialog and does not return until it closes, so the timer has
// to be armed first; its function then runs inside the dialog's own event loop.
TEST_F(ViewTest, PictureFromAFileKeepsItsOwnCopy) {
  const std::filesystem::path file = platform_testing::CurrentRoot() / "picture.bmp";
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
  QString filters;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters().join(";;");
    dialog->selectFile(QString::fromStdString(file.string()));
    // Queued, so the dialog closes only after this function has returned.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  view->OnCommand(kPicture);
  EXPECT_TRUE(filters.startsWith("All Supported Files (*.bmp *.jpg *.jpeg *.tif *.tiff);;Bitmap Files (*.bmp)"))
      << filters.toStdString();
  ASSERT_EQ(doc.Objects().size(), 1u);
  const CDrawObj& picture = *doc.Objects()[0];
  EXPECT_EQ(picture.pictureFlag, 1);
  EXPECT_EQ(Normalized(picture.position), (DocRect{-864, 1136, -824, 1166}));
  EXPECT_EQ(picture.pictureByteCount, static_cast<std::int32_t>(std::filesystem::file_size(file)));
  EXPECT_NE(picture.picturePath, file) << "a copy of its own";
  EXPECT_EQ(std::filesystem::file_size(picture.picturePath), std::filesystem::file_size(file));
  EXPECT_EQ(view->Selection(), std::vector<CDrawObj*>{const_cast<CDrawObj*>(&picture)});

  QTimer::singleShot(0, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) qobject_cast<QDialog*>(dialog)->reject();
  });
  view->OnCommand(kPicture);
  EXPECT_EQ(doc.Objects().size(), 1u) << "cancelled";
}

}  // namespace
}  // namespace leafwright::testing
