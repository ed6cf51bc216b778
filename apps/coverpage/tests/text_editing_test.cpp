// Editing a text object in place: where the box lies, when its text returns to the object, and
// the edit commands acting on the box.
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>

#include "leafwright/command_ids.h"
#include "leafwright/group_line.h"
#include "leafwright/in_place_text_box.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"
#include "temp_files.h"
#include "view_fixture.h"

namespace leafwright::testing {
namespace {

using namespace commands;

// Gives each test one text object, "Hello", on the page and a short way to open the edit box over
// it.
class TextEditingTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    SetZoom(0);
    CDrawRect& object = AddRect({-700, 1000, -300, 900});
    // The flag and a usable alignment make the rectangle a text object that can be edited;
    // alignment 1 is left and 2 is centred.
    object.textBoxFlag = 1;
    object.fieldKind = 1;
    object.alignment = 1;
    // A width of 4 gives the box its inset of 4 / 2 + 1 = 3 pixels on each side.
    object.pen.widthX = object.pen.widthY = 4;
    object.text = "Hello";
    object.font.height = -35;
    std::strcpy(object.font.faceName, "Times New Roman");
    // Points into the document, which owns the object, so it holds only as long as the object
    // stays there.
    text = &object;
  }
  // Selects the object, asks for the editor at its position and looks up the result. It returns
  // null when no box could be made, as with an unknown alignment, so callers check it first.
  CInPlaceTextBox* Open() {
    view->AddToSelection(text, false);
    view->OpenTextEditor(text->position);
    return view->TextEditorOf(text);
  }
  CDrawRect* text = nullptr;
};

TEST_F(TextEditingTest, TheBoxLiesOverItsObjectInset) {
  CInPlaceTextBox* editor = Open();
  ASSERT_NE(editor, nullptr);
  const QRect object = view->LogicalRectToClient(text->position);
  EXPECT_EQ(editor->geometry(), object.adjusted(3, 3, -3, -3)) << "half the pen width + 1";
  EXPECT_EQ(editor->objectName(), "1");
  EXPECT_EQ(editor->toPlainText(), "Hello");
  EXPECT_EQ(editor->alignment(), Qt::AlignLeft);
  // 35 pixels * 72 / 96 = 26.25 points, and at 20 twips a point that is 525.
  EXPECT_EQ(editor->currentFont().pointSizeF(), 26.25) << "35 pixels at 96 dpi, 525 twips";
  EXPECT_EQ(text->editing, 1);
  EXPECT_TRUE(platform_testing::SaveScreenshot(*window, "draw_view_text_editor"));
}

TEST_F(TextEditingTest, TextReturnsToTheObject) {
  // Each case is one way to end editing. The functions take the fixture as a parameter, so the
  // table itself captures nothing.
  struct Case {
    const char* what;
    std::function<void(TextEditingTest&)> end;
  };
  const Case cases[] = {
      {"snapshot", [](TextEditingTest& t) { t.view->TakeUndoSnapshot(); }},
      {"zoom", [](TextEditingTest& t) { t.view->OnZoomOut(); }},
      {"right click outside",
       [](TextEditingTest& t) {
         t.RightClick(t.view->LogicalToClient({500, -500}));
       }},
      {"close", [](TextEditingTest& t) { t.view->CloseTextEditors(); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The zoom case leaves another step behind, so every round starts from step 0 again.
    SetZoom(0);
    CInPlaceTextBox* editor = Open();
    ASSERT_NE(editor, nullptr) << c.what;
    const std::string typed = "line " + std::to_string(++n);
    editor->setPlainText(QString::fromStdString(typed) + "\nnext");
    c.end(*this);
    EXPECT_EQ(view->TextEditorOf(text), nullptr) << c.what;
    // The object stores line ends as carriage return and line feed, while the edit box uses a
    // single line feed.
    EXPECT_EQ(text->text, typed + "\r\nnext") << c.what;
    EXPECT_EQ(text->editing, 0) << c.what;
    // The right click outside opens the view's own menu, which must not stay open into the next
    // round.
    if (QMenu* menu = view->ContextMenu()) menu->close();
  }
}

TEST_F(TextEditingTest, TextAlignmentCommitsTheEditorAndOpensItAgain) {
  CInPlaceTextBox* editor = Open();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("typed");
  // The command first writes the typed text to the object and then opens a new box. The old editor
  // pointer is not used after this; the box is looked up again.
  view->OnCommand(kTextCentre);
  EXPECT_EQ(text->text, "typed");
  EXPECT_EQ(text->alignment, 2);
  CInPlaceTextBox* reopened = view->TextEditorOf(text);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->toPlainText(), "typed");
  EXPECT_EQ(reopened->alignment(), Qt::AlignHCenter);
  EXPECT_EQ(text->editing, 1);
}

TEST_F(TextEditingTest, RightClickInsideShowsTheEditorsMenu) {
  CInPlaceTextBox* editor = Open();
  ASSERT_NE(editor, nullptr);
  // The middle of the object lies inside the edit box, so the click belongs to the editor and the
  // view makes no menu of its own.
  RightClick(view->LogicalRectToClient(text->position).center());
  EXPECT_EQ(view->TextEditorOf(text), editor) << "still open";
  EXPECT_EQ(view->ContextMenu(), nullptr);
  QMenu* menu = editor->EditMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "170");
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  // The lists must agree in order as well as in content; the part after each tab is the shortcut
  // shown beside the label.
  EXPECT_EQ(texts, (QStringList{"&Undo\tCtrl+Z", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "&Delete\tDel",
                                "Select &All\tCtrl+A"}));
  menu->close();
}

TEST_F(TextEditingTest, AnAlignmentWithoutAStyleKeepsTheText) {
  // Alignments 0 and 4 have no matching style, and Create answers null instead of falling back to
  // another one.
  EXPECT_EQ(CInPlaceTextBox::Create(QRect(0, 0, 50, 20), Viewport(), 0), nullptr);
  EXPECT_EQ(CInPlaceTextBox::Create(QRect(0, 0, 50, 20), Viewport(), 4), nullptr);
  text->alignment = 7;
  EXPECT_EQ(Open(), nullptr);
  // The object is marked as being edited although no box exists. Closing must clear that mark and
  // must not replace the text, since there is no box to read it from.
  EXPECT_EQ(text->editing, 1);
  view->CloseTextEditors();
  EXPECT_EQ(text->text, "Hello");
  EXPECT_EQ(text->editing, 0);
}

TEST_F(TextEditingTest, DeleteAndCopyWithoutSelectionTakeTheNextCharacter) {
  CInPlaceTextBox* editor = Open();
  ASSERT_NE(editor, nullptr);
  QTextCursor cursor = editor->textCursor();
  // Position 1 lies between "H" and "e", so the next character is the "e".
  cursor.setPosition(1);
  editor->setTextCursor(cursor);
  view->OnEditCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "e");
  // Puts the cursor back without a selection, so that the delete starts from the same place as the
  // copy did.
  cursor.setPosition(1);
  editor->setTextCursor(cursor);
  view->OnEditDelete();
  EXPECT_EQ(editor->toPlainText(), "Hllo");
  EXPECT_EQ(doc.Objects().size(), 1u) << "the object stays";
  EXPECT_TRUE(view->StateOf(kUndo).enabled) << "the editor's own undo";
  view->OnEditUndo();
  EXPECT_EQ(editor->toPlainText(), "Hello");
}

TEST_F(TextEditingTest, KeysGoToTheEditorNotTheView) {
  Open();
  const DocRect before = text->position;
  // Open has also selected the object, so arrow keys that reached the view could act on it; its
  // position has to stay the same.
  Key(Qt::Key_Right, 3);
  EXPECT_EQ(text->position, before);
}

TEST_F(TextEditingTest, TypedTextChangesTheDocumentAndIsSaved) {
  const auto path = platform_testing::CurrentRoot() / "typed.cpt";
  // Saving first gives the document its path, which FileSave uses later, and an unmodified state
  // to start from.
  ASSERT_TRUE(doc.OnSaveDocument(path));
  ASSERT_FALSE(doc.IsModified());
  CInPlaceTextBox* editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(doc.IsModified()) << "opening the box changes nothing";
  // The keys go in at the cursor, which stands at the start of a newly opened box; hence "Typed
  // Hello" in the file.
  QTest::keyClicks(editor, "Typed ");
  EXPECT_TRUE(doc.IsModified()) << "closing asks";
  // The save has to close the open editor first, or the file would still hold the old text.
  ASSERT_TRUE(doc.FileSave());
  EXPECT_EQ(view->TextEditorOf(text), nullptr);
  EXPECT_EQ(text->editing, 0);
  EXPECT_FALSE(doc.IsModified());
  CDrawDoc reread;
  // Reading the file into a separate document checks what was really written and not what is still
  // in memory.
  reread.Serialize(ReadAll(path));
  ASSERT_EQ(reread.Objects().size(), 1u);
  EXPECT_EQ(reread.Objects()[0]->text, "Typed Hello");
}

// New and Open delete the objects: nothing of the view may point at them afterwards.
TEST_F(TextEditingTest, NewAndOpenLetGoOfTheSelectionTheEditorAndTheUndoStep) {
  const auto path = platform_testing::CurrentRoot() / "kept.cpt";
  AddRect({100, 100, 300, -100});
  ASSERT_TRUE(doc.OnSaveDocument(path));
  const struct {
    const char* what;
    std::function<bool(CDrawDoc&)> replace;
  } cases[] = {
      {"new",
       [](CDrawDoc& d) {
         d.FileNew();
         return true;
       }},
      {"open", [&path](CDrawDoc& d) { return d.OpenDocument(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The "new" case leaves an empty document, so the saved file is loaded again before the next
    // round.
    if (doc.Objects().empty()) ASSERT_TRUE(doc.OpenDocument(path));
    CDrawObj* box = nullptr;
    // Every object is made a text object, whether added by the test or read from the file, and box
    // ends up at the last one.
    for (const auto& object : doc.Objects()) {
      object->textBoxFlag = 1;
      object->alignment = 1;
      box = object.get();
    }
    view->OnEditSelectAll();
    ASSERT_FALSE(view->Selection().empty());
    view->TakeUndoSnapshot();
    // The step counts as available only with this flag; together with the snapshot file it gives
    // the replacement something to discard.
    Editor().UndoAvailable = 1;
    // A copy of the path, so that the old file can still be checked after the replacement has
    // changed the editor state.
    const std::filesystem::path snapshot = Editor().UndoSnapshotFile;
    ASSERT_TRUE(std::filesystem::exists(snapshot));
    view->OpenTextEditor(box->position);
    ASSERT_NE(view->TextEditorOf(box), nullptr);
    QTest::keyClicks(view->TextEditorOf(box), "unsaved");
    // Typing has marked the document as modified. Clearing the mark lets the replacement go ahead
    // without asking whether to save.
    doc.SetModifiedFlag(false);

    ASSERT_TRUE(c.replace(doc));
    EXPECT_TRUE(view->Selection().empty());
    EXPECT_EQ(view->TextEditorOf(box), nullptr);
    EXPECT_EQ(Editor().UndoAvailable, 0);
    EXPECT_FALSE(view->StateOf(kUndo).enabled);
    EXPECT_FALSE(std::filesystem::exists(snapshot));
    // After "new" there are no objects to look at, so this loop does its work in the "open" case.
    for (const auto& object : doc.Objects())
      EXPECT_EQ(object->text.find("unsaved"), std::string::npos) << "the editor's text went with it";
    // The commands that read the selection find it empty.
    view->OnEditDelete();
    view->OnCommand(kTextCentre);
    view->OnUpdate(kHintList);
    // Lets waiting events, such as repaints, run now that the old objects are gone.
    QApplication::processEvents();
  }
}

TEST(GroupLine, ALineAcrossOrDown) {
  CGroupLine across("Caption");
  // The shape decides the direction: wider than high draws the line across, the reverse draws it
  // down.
  across.resize(200, 20);
  const QImage wide = across.grab().toImage();
  const QRgb dark = across.palette().color(QPalette::Dark).rgb();
  // The dark line lies just before the middle: 20 / 2 - 1 = 9, a row here and a column in the tall
  // case. Reading the last pixel, 199, shows that it runs to the edge.
  EXPECT_EQ(wide.pixel(199, 9), dark);
  CGroupLine down("Caption");
  down.resize(20, 200);
  const QImage tall = down.grab().toImage();
  EXPECT_EQ(tall.pixel(9, 100), dark);
  int marks = 0;  // no text: only the two line columns differ from the background
  // Column 0 serves as the background colour for the row.
  for (int x = 0; x < 20; ++x)
    if (tall.pixel(x, 5) != tall.pixel(0, 5)) ++marks;
  EXPECT_EQ(marks, 2);
}

}  // namespace
}  // namespace leafwright::testing
