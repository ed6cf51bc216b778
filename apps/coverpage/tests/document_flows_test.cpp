/*
 * Checks how a CDrawDoc opens, saves and closes real files in a templates folder, with ScriptedUi
 * in place of the message boxes and file dialogs. A test builds files from bytes, loads the
 * answers and dialog paths, calls the document, and then compares the return value, the recorded
 * questions and titles, the edit lock and the bytes left on disk. An editor elsewhere is played by
 * a FileShareLock held in the test itself. Answers must be queued before the call that asks, and
 * assigning a queue drops whatever an earlier step left in it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "cpt_bytes.h"
#include "leafwright/draw_doc.h"
#include "platform/message_box.h"
#include "platform_testing/fresh_root.h"

namespace leafwright {
namespace {

namespace fs = std::filesystem;
using testing::AppendCommon;
using testing::Common;
using testing::CptBytes;

// The windows, scripted: each question takes the next answer (IDOK when none is left), each
// dialog the next path.
struct ScriptedUi : DocumentUi {
  std::deque<int> answers;
  std::deque<std::optional<fs::path>> dialogs;
  std::vector<std::string> asked;
  std::vector<std::string> titles;
  bool closeRequested = false;

  // Records the question before looking for an answer, so a test can check the text even when it
  // scripted none. The flags argument is ignored, so which buttons a box offers is not checked
  // here.
  int Ask(const std::string& text, UINT) override {
    asked.push_back(text);
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Serves the open and save dialogs from one queue, so paths must be queued in the order the
  // dialogs appear. An empty queue gives nullopt, as if the user had cancelled.
  std::optional<fs::path> NextDialog() {
    if (dialogs.empty()) return std::nullopt;
    auto path = dialogs.front();
    dialogs.pop_front();
    return path;
  }
  std::optional<fs::path> ChooseFileToOpen(const fs::path&) override { return NextDialog(); }
  std::optional<fs::path> ChooseFileToSave(const fs::path&) override { return NextDialog(); }
  void SetMainWindowTitle(const std::string& title) override { titles.push_back(title); }
  void PostClose() override { closeRequested = true; }
};

// Builds a template holding a single CDrawRect whose text is the argument. Tests recognise a
// document by that text after an open, or after an open that was rolled back.
std::vector<std::uint8_t> TemplateWithText(const std::string& text) {
  Common c;
  c.text = text;
  CptBytes b;
  b.Header().Count(1).NewClass("CDrawRect").U16(0);
  AppendCommon(b, c);
  return b.bytes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
  // and the file is closed before a test opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes this process has read so far, as /proc/self/io counts them.
std::uint64_t BytesRead() {
  // rchar counts what read calls returned, cached or not, so a warm file cache does not hide a
  // read. Reading this file adds to the count too, but little beside the 1 MiB limit it is
  // compared with.
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
  return 0;
}

// Gives each test a folder, a scripted UI and a document wired to both. ui is declared before doc,
// so it is destroyed after it and the pointer handed to SetUi stays valid for the document's whole
// life.
class DocumentFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = platform_testing::CurrentRoot() / "templates";
    fs::create_directories(folder);
    doc.SetUi(&ui);
    doc.SetSamplesFolder(folder);
  }
  fs::path folder;
  ScriptedUi ui;
  CDrawDoc doc;
};

TEST_F(DocumentFlows, OpeningFollowsTheNameTheFileAndItsLock) {
  WriteFile(folder / "Office.CPT", TemplateWithText("office"));
  WriteFile(folder / "Office.cpt.bak", TemplateWithText("backup"));
  // The name has the right extension, so a refusal of this file must come from its contents.
  WriteFile(folder / "Broken.cpt", {0xFE, 0xFF, 0xFF, 0xFF, 1, 2});
  const struct {
    const char* name;
    std::string file;
    bool opened;
    std::string question;
    std::string text;  // of the first object afterwards; "-" for no object
  } cases[] = {
      {"capital extension", "Office.CPT", true, "", "office"},
      {"backup copy", "Office.cpt.bak", false, "This file is not cover page file.", "-"},
      {"missing", "Gone.cpt", false, "File does not existed.", "-"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A new document for each case keeps one result out of the next. The one that opened
    // Office.CPT must also give up its lock when the iteration ends, because doc takes that lock
    // after the loop.
    CDrawDoc fresh;
    ScriptedUi scripted;
    fresh.SetUi(&scripted);
    EXPECT_EQ(fresh.OpenDocument(folder / test.file), test.opened);
    EXPECT_EQ(scripted.asked.empty() ? "" : scripted.asked.front(), test.question);
    EXPECT_EQ(fresh.Objects().empty() ? "-" : fresh.Objects().front()->text, test.text);
    EXPECT_EQ(fresh.HoldsEditLock(), test.opened);
  }

  // An invalid file brings back the document that was open.
  ASSERT_TRUE(doc.OpenDocument(folder / "Office.CPT"));
  EXPECT_EQ(ui.titles.back(), "Office.CPT - Leafwright");
  EXPECT_FALSE(doc.OpenDocument(folder / "Broken.cpt"));
  EXPECT_EQ(ui.asked.back(), "This file is invalid format, It cannot be opened!");
  EXPECT_EQ(doc.PathName(), (folder / "Office.CPT").string());
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Objects()[0]->text, "office");
  // The lock on Office.CPT has to survive the failed open, or another editor could take a file
  // that is still being edited here.
  EXPECT_TRUE(doc.HoldsEditLock());
}

TEST_F(DocumentFlows, AFileEditedElsewhereOpensReadOnlyAndIsNeverWritten) {
  const fs::path path = folder / "shared.cpt";
  const auto original = TemplateWithText("theirs");
  WriteFile(path, original);
  std::error_code error;
  // Held until the test ends, so the opens and saves below all meet a file that is taken.
  auto otherEditor = platform::FileShareLock::Take(path, error);
  ASSERT_TRUE(otherEditor);

  ui.answers = {IDCANCEL};
  // Declining returns true although nothing was opened; the refusal shows only in the close
  // request and the empty document.
  EXPECT_TRUE(doc.OpenDocument(path));
  EXPECT_EQ(ui.asked.back(), "'shared.cpt'is editted now. Do you want to open it as read only?");
  EXPECT_TRUE(ui.closeRequested);
  EXPECT_TRUE(doc.Objects().empty());

  ui.answers = {IDOK};
  ASSERT_TRUE(doc.OpenDocument(path));
  EXPECT_TRUE(doc.IsReadOnly());
  EXPECT_FALSE(doc.HoldsEditLock());
  EXPECT_EQ(ui.titles.back(), "shared.cpt(Read Only) - Leafwright");
  doc.AddObject(std::make_unique<CDrawRect>());
  // An edit to a read-only document does not mark it modified, so closing it has no changes to ask
  // about.
  EXPECT_FALSE(doc.IsModified());
  // The document counts as unmodified here, yet the save fails instead of succeeding as a no-op.
  // The read-only check must therefore come before the shortcut for unchanged documents.
  EXPECT_FALSE(doc.FileSave());
  EXPECT_EQ(ui.asked.back(), "'shared.cpt' is editting now, can't be saved!");
  EXPECT_EQ(ReadFile(path), original);
  // Counts every entry in the folder. The one expected is shared.cpt itself, so a leftover
  // temporary or backup file would fail this as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "nothing renamed";

  // Saving over it under another document's name is refused while it is held.
  CDrawDoc other;
  other.SetUi(&ui);
  EXPECT_FALSE(other.OnSaveDocument(path));
  EXPECT_EQ(ui.asked.back(), "'shared.cpt' is editting now, can't be saved!");
  EXPECT_EQ(ReadFile(path), original);
}

TEST_F(DocumentFlows, AFailedOpenOfAFileEditedElsewhereLeavesTheOpenDocumentShowingItsChanges) {
  const fs::path path = folder / "mine.cpt";
  WriteFile(path, TemplateWithText("mine"));
  const fs::path broken = folder / "theirs.cpt";
  WriteFile(broken, {0xFE, 0xFF, 0xFF, 0xFF, 1, 2});
  std::error_code error;
  auto otherEditor = platform::FileShareLock::Take(broken, error);
  ASSERT_TRUE(otherEditor);
  ASSERT_TRUE(doc.OpenDocument(path));

  ui.answers = {IDOK, IDOK};  // open it read only; the invalid format
  EXPECT_FALSE(doc.OpenDocument(broken));
  EXPECT_EQ(ui.asked.back(), "This file is invalid format, It cannot be opened!");
  ASSERT_EQ(doc.PathName(), path.string());
  // The read-only state taken on for the broken file must be undone with the rest. If it stuck,
  // the edit below would not count as a change and the save would be refused.
  EXPECT_FALSE(doc.IsReadOnly());
  doc.AddObject(std::make_unique<CDrawRect>());
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.FileSave());
  CDrawDoc reread;
  reread.Serialize(ReadFile(path));
  // One object from the template plus the one added, read back from disk to show that the save
  // really wrote.
  EXPECT_EQ(reread.Objects().size(), 2u);
}

// A file that does not begin as a template is refused on its first bytes: of 200 MiB of zeros no
// more is read, and the document that was open comes back.
TEST_F(DocumentFlows, AFileThatDoesNotBeginAsATemplateIsRefusedUnread) {
  const fs::path path = folder / "mine.cpt";
  WriteFile(path, TemplateWithText("mine"));
  ASSERT_TRUE(doc.OpenDocument(path));
  const fs::path zeros = folder / "zeros.cpt";
  std::ofstream(zeros).close();
  // Grows the empty file to 200 * 2^20 = 209,715,200 bytes without writing them; the added range
  // reads as zeros.
  fs::resize_file(zeros, 200u << 20);
  const std::uint64_t before = BytesRead();
  EXPECT_FALSE(doc.OpenDocument(zeros));
  // Allows 1 MiB of reading, under a hundredth of the file, which leaves room for the file
  // stream's buffer and the /proc read.
  EXPECT_LT(BytesRead() - before, 1u << 20);
  EXPECT_EQ(ui.asked.back(), "This file is invalid format, It cannot be opened!");
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Objects()[0]->text, "mine");
  // A page rectangle without width or height is no template's, whatever follows.
  EXPECT_THROW(doc.Serialize(CptBytes().I32(-2).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).Count(0).bytes),
               CptFormatError);
}

TEST_F(DocumentFlows, SavingCutsLongTitlesAndAsksBeforeReplacing) {
  const std::string title40(40, 'T');
  const std::string title32(32, 'T');
  doc.AddObject(std::make_unique<CDrawRect>());
  ui.dialogs = {folder / (title40 + ".cpt")};
  // The document has no path yet, so FileSave takes one from the dialog. The 40-letter title is
  // cut to 32 letters before the extension is put back.
  ASSERT_TRUE(doc.FileSave());
  const fs::path saved = folder / (title32 + ".cpt");
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(doc.PathName(), saved.string());
  EXPECT_TRUE(doc.HoldsEditLock());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(ui.asked.empty());

  // Another long name cut to the same title names an existing file: the question comes first.
  CDrawDoc second;
  second.SetUi(&ui);
  second.AddObject(std::make_unique<CDrawRect>());
  // Two objects here against one in the saved file, so the count read back at the end tells which
  // document is on disk.
  second.AddObject(std::make_unique<CDrawRect>());
  // 32 T and 8 X make 40 characters; cutting to 32 leaves just the T's, the name saved above.
  ui.dialogs = {folder / (title32 + "XXXXXXXX.cpt")};
  ui.answers = {IDNO};
  EXPECT_FALSE(second.FileSaveAs());
  EXPECT_EQ(ui.asked.back(), title32 + ".cpt already exists.\nDo you want to replace it?");
  CDrawDoc reread;
  reread.Serialize(ReadFile(saved));
  EXPECT_EQ(reread.Objects().size(), 1u);
}

TEST_F(DocumentFlows, SavingUnderItsOwnNamePutsRecipientNamesLastAndSkipsUnchangedDocuments) {
  const fs::path path = folder / "order.cpt";
  WriteFile(path, CptBytes().Header().Count(0).bytes);
  ASSERT_TRUE(doc.OpenDocument(path));
  for (const std::int32_t kind : {14, 16, 0, 14, 16}) {
    auto object = std::make_unique<CDrawRect>();
    object->fieldKind = kind;
    // The text is the object's index at the time it is added, "0" to "4", so the order after
    // saving can be read from the texts.
    object->text = std::to_string(doc.Objects().size());
    doc.AddObject(std::move(object));
  }
  ASSERT_TRUE(doc.FileSave());
  std::vector<std::string> order;
  for (const auto& object : doc.Objects()) order.push_back(object->text);
  // Other kinds come first (2), then kind 16 (1 and 4), then kind 14 (0 and 3), with the last two
  // groups reversed: 2, 4, 1, 3, 0. Saving reorders the open document as well as the file.
  EXPECT_EQ(order, (std::vector<std::string>{"2", "4", "1", "3", "0"}));
  CDrawDoc reread;
  reread.Serialize(ReadFile(path));
  ASSERT_EQ(reread.Objects().size(), 5u);
  EXPECT_EQ(reread.Objects().back()->text, "0");
  EXPECT_TRUE(doc.HoldsEditLock());

  // Unchanged: nothing is written.
  const std::vector<std::uint8_t> marker{1, 2, 3};
  // Replaces the file behind the document's back; a save that wrote anything would wipe out these
  // three bytes.
  WriteFile(path, marker);
  EXPECT_TRUE(doc.FileSave());
  EXPECT_EQ(ReadFile(path), marker);
}

TEST_F(DocumentFlows, AFailedSaveKeepsTheOpenFileAndItsLock) {
  const fs::path path = folder / "kept.cpt";
  WriteFile(path, CptBytes().Header().Count(0).bytes);
  ASSERT_TRUE(doc.OpenDocument(path));
  doc.AddObject(std::make_unique<CDrawRect>());
  // A folder where the file should go: the new file cannot replace it.
  const fs::path blocked = folder / "blocked.cpt";
  // The inner folder keeps blocked.cpt from being empty, so it cannot be removed like an empty
  // directory to make room for the file.
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(doc.OnSaveDocument(blocked));
  EXPECT_EQ(ui.asked.back(), "Failed to save document.");
  EXPECT_EQ(doc.PathName(), path.string());
  EXPECT_TRUE(doc.HoldsEditLock());
  // Still modified, so the user is asked again before the unsaved object can be lost.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(ReadFile(path), CptBytes().Header().Count(0).bytes);
}

TEST_F(DocumentFlows, ClosingAndNewAskAboutChanges) {
  doc.AddObject(std::make_unique<CDrawRect>());
  ui.answers = {IDCANCEL};
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_EQ(ui.asked.back(), "Save changes to Untitled?");
  ui.answers = {IDNO};
  // Answering No lets the caller go on but does not clear the changes, which is why FileNew below
  // still has something to ask about.
  EXPECT_TRUE(doc.SaveModified());

  ui.answers = {IDCANCEL};
  doc.FileNew();
  EXPECT_EQ(ui.asked.back(), "Untitled Document changed, Save or not?");
  // FileNew's result is not looked at here, so a cancel is recognised by the object still being
  // there.
  EXPECT_EQ(doc.Objects().size(), 1u);
  ui.answers = {IDNO};
  doc.FileNew();
  EXPECT_TRUE(doc.Objects().empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(ui.titles.back(), "Untitled - Leafwright");
}

}  // namespace
}  // namespace leafwright
