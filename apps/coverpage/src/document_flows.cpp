// The document's New, Open, Save, Save As and closing, with the questions they ask.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "leafwright/draw_doc.h"
#include "leafwright/resources.h"
#include "leafwright/texts.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace leafwright {

namespace {

using namespace resources;
namespace fs = std::filesystem;

constexpr std::size_t kTitleCharacters = 32;

std::string Text(int id) { return BuiltInText(id); }

std::string FileName(const fs::path& path) { return path.filename().string(); }

// The ending must be given in lower case, since only the text's side is folded. The cast keeps
// tolower from getting a negative value, which is undefined.
bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b); });
}

// The text after the last '.', compared without case.
bool HasTemplateExtension(const fs::path& path) {
  // "Page.CPT" passes; "pagecpt" has no dot and "page.xcpt" has four characters after it, so both
  // fail.
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.size() - dot - 1 == 3 && EndsWithNoCase(name, "cpt");
}

// The first `count` characters of a UTF-8 text, never half a surrogate pair.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::u16string wide = platform::Utf8ToWide(text);
  std::size_t units = 0;
  // A surrogate pair counts as one character but two units: with count 2, a letter followed by a
  // pair keeps three units.
  for (std::size_t characters = 0; units < wide.size() && characters < count; ++characters)
    units += (wide[units] >= 0xD800 && wide[units] < 0xDC00 && units + 1 < wide.size()) ? 2 : 1;
  wide.resize(units);
  return platform::WideToUtf8(wide);
}

bool ReadOnlyAttribute(const fs::path& path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  return !error && (perms & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace

void CDrawDoc::ShowTitle() {
  if (!ui_) return;
  std::string title = FileName(path_);
  if (readOnly_) title += Text(kIdsReadOnlySuffix);
  ui_->SetMainWindowTitle(title + " - " + Text(kIdsAppTitle));
}

void CDrawDoc::TakeEditLock() {
  // path_ must already name the file to be locked. An error is not reported, so opening and saving
  // go on either way.
  std::error_code error;
  editLock_ = platform::FileShareLock::Take(path_, error);
}

void CDrawDoc::ReleaseEditLock() { editLock_.reset(); }

bool CDrawDoc::FolderWritable(const fs::path& file) const {
  fs::path probe;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Tries the folder by creating a file in it, then removes the probe; a bare file name is tried
  // in the current folder.
  if (platform::GetTempFileName(folder, "cpt", 0, probe) == 0) return false;
  std::error_code ignored;
  fs::remove(probe, ignored);
  return true;
}

bool CDrawDoc::WriteTo(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = Serialize();
  // A sibling renamed over the old file: a failed write keeps the old template.
  const std::error_code error =
      platform::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ApplyPageSetup();
  if (error) {
    if (ui_) ui_->Ask(Text(kIdsFailedToSave), MB_ICONWARNING);
    return false;
  }
  return true;
}

bool CDrawDoc::ReadFrom(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kTemplateHeaderBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  // A file that does not begin as a template is refused before the rest of it is read.
  const bool header = IsTemplateHeader(bytes);
  // With a bad header only these first bytes go on to Serialize, which throws and so brings up the
  // invalid format message.
  if (header && in) bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
  // A file that could not be opened has failed without reaching its end; one merely shorter than
  // the header has eof set and is left to Serialize.
  if (in.bad() || (!in && !in.eof())) {
    if (ui_) ui_->Ask(Text(kIdsFailedToOpen), MB_ICONWARNING);
    return false;
  }
  try {
    Serialize(bytes);
  } catch (const CptFormatError&) {
    loadSucceeded_ = false;
    DeleteContents();
    if (ui_) ui_->Ask(Text(kIdsInvalidFormat), MB_ICONWARNING);
    return false;
  } catch (const std::system_error&) {
    if (ui_) ui_->Ask(Text(kIdsFailedToOpen), MB_ICONWARNING);
    return false;
  }
  return true;
}

CDrawDoc::Change CDrawDoc::AskToSaveChanges() {
  std::string title = path_.empty() ? Text(kIdsUntitledFile) : FileName(path_);
  // Drops the last four characters, the length of ".cpt": "Fax.cpt" is asked about as "Fax", and a
  // name shorter than four becomes empty.
  title = title.substr(0, title.size() >= 4 ? title.size() - 4 : 0);
  // Without ui_ the answer is no, so changes are discarded instead of waiting for a user.
  const int answer = ui_ ? ui_->Ask(title + Text(kIdsDocumentChanged), MB_YESNOCANCEL) : IDNO;
  if (answer == IDCANCEL) return Change::Cancelled;
  if (answer != IDYES) return Change::Discarded;
  // A document without a path or open read-only can only be saved under a chosen name; cancelling
  // that dialog counts as SaveFailed.
  const bool saved = (!path_.empty() && !readOnly_) ? FileSave() : FileSaveAs();
  return saved ? Change::Saved : Change::SaveFailed;
}

void CDrawDoc::ResetToUntitled() {
  DeleteContents();
  path_.clear();
  SetModifiedFlag(false);
}

void CDrawDoc::OnNewDocument() {
  CloseTextEditors();
  ReleaseEditLock();
  readOnly_ = false;
  // Must come before ResetToUntitled, because SetModifiedFlag does nothing while suppressed and
  // the old modified state would remain.
  SetModifiedSuppressed(false);
  ResetToUntitled();
}

void CDrawDoc::FileNew() {
  if (IsModified()) {
    const Change change = AskToSaveChanges();
    // A failed save keeps the document: discarding it would lose the changes.
    if (change == Change::Cancelled || change == Change::SaveFailed) return;
  }
  if (ui_) ui_->SetMainWindowTitle(Text(kIdsUntitled) + " - " + Text(kIdsAppTitle));
  OnNewDocument();
}

void CDrawDoc::FileOpen() {
  for (;;) {
    const fs::path initial = samplesFolderUsed_ ? fs::path() : samplesFolder_;
    // Only the first dialog, whether from here or FileSaveAs, starts in the samples folder; later
    // ones pass an empty path.
    samplesFolderUsed_ = true;
    const std::optional<fs::path> chosen = ui_ ? ui_->ChooseFileToOpen(initial) : std::nullopt;
    if (!chosen) return;
    if (EndsWithNoCase(chosen->string(), "cpt")) {
      OpenDocument(*chosen);
      return;
    }
    ui_->Ask(Text(kIdsNotCoverPageFile), MB_OK);
  }
}

bool CDrawDoc::OpenDocument(const fs::path& path) {
  if (!SaveModified()) return false;
  const bool wasModified = IsModified();
  // SaveModified has already asked, and OnOpenDocument would ask again if the flag were still set.
  // A failed open puts the flag back.
  SetModifiedFlag(false);
  const bool opened = OnOpenDocument(path);
  if (!opened) SetModifiedFlag(wasModified);
  return opened;
}

// Checks the name, asks about changes, empties the document, settles the read-only state and then
// reads. True does not always mean the file was loaded: it is also returned when the user cancels
// the save question or the read-only question.
bool CDrawDoc::OnOpenDocument(const fs::path& path) {
  CloseTextEditors();
  loadSucceeded_ = true;
  const std::string previous = path_;
  const bool previousReadOnly = readOnly_;
  const bool previousSuppressed = modifiedSuppressed_;
  auto refuse = [&](int id) {
    if (ui_) ui_->Ask(Text(id), MB_ICONWARNING);
    OnNewDocument();
    if (ui_) ui_->SetMainWindowTitle(Text(kIdsAppTitle));
    return false;
  };
  if (!HasTemplateExtension(path)) return refuse(kIdsNotCoverPageFile);
  if (IsModified()) {
    const Change change = AskToSaveChanges();
    if (change == Change::Cancelled || change == Change::SaveFailed) return true;
  }
  DeleteContents();
  if (!readOnly_) ReleaseEditLock();
  path_ = path.string();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return refuse(kIdsFileMissing);

  // A document that is not being edited elsewhere shows its changes again.
  SetModifiedSuppressed(false);
  const bool folderWritable = FolderWritable(path);
  readOnly_ = !folderWritable || ReadOnlyAttribute(path) || platform::InUseElsewhere(path);
  if (readOnly_) {
    std::string question;
    // An unwritable folder decides the wording first. The other branch covers both a read-only
    // file and one in use, and there edits no longer mark the document as modified.
    if (!folderWritable) {
      question = Text(kIdsOpenReadOnly);
    } else {
      question = "'" + FileName(path) + "'" + Text(kIdsEditedNow);
      SetModifiedSuppressed(true);
    }
    if (ui_ && ui_->Ask(question, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
      ui_->PostClose();
      return true;
    }
  }
  if (!ReadFrom(path)) {
    // The document that was open comes back rather than an empty page under the failed name,
    // showing its changes as it did before.
    readOnly_ = previousReadOnly;
    SetModifiedSuppressed(previousSuppressed);
    path_ = previous;
    if (!previous.empty()) {
      // ReadFrom only ever clears loadSucceeded_, so it is set again before the previous file is
      // reloaded from disk.
      loadSucceeded_ = true;
      ReadFrom(previous);
      if (!readOnly_) TakeEditLock();
    }
    return false;
  }
  if (!readOnly_) TakeEditLock();
  ShowTitle();
  return true;
}

bool CDrawDoc::SaveToChosenPath(const fs::path& chosen) {
  // The file title is kept to its first 32 characters.
  const fs::path target = chosen.parent_path() / (FirstCharacters(chosen.stem().string(), kTitleCharacters) + ".cpt");
  std::error_code error;
  // The name may differ from the one the user picked, so replacing a file under the altered name
  // needs its own question.
  if (target != chosen && fs::exists(target, error) && ui_ &&
      ui_->Ask(FileName(target) + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  if (!FolderWritable(target)) {
    if (ui_) ui_->Ask(Text(kIdsCannotSave), MB_ICONWARNING);
    return false;
  }
  return OnSaveDocument(target);
}

bool CDrawDoc::FileSave() {
  if (!path_.empty()) {
    if (!FolderWritable(path_)) {
      if (ui_) ui_->Ask(Text(kIdsCannotSave), MB_ICONWARNING);
      return false;
    }
    return OnSaveDocument(path_);
  }
  const std::optional<fs::path> chosen =
      ui_ ? ui_->ChooseFileToSave(samplesFolder_ / Text(kIdsUntitledFile)) : std::nullopt;
  return chosen && SaveToChosenPath(*chosen);
}

bool CDrawDoc::FileSaveAs() {
  const fs::path initial = samplesFolderUsed_ ? fs::path() : samplesFolder_;
  samplesFolderUsed_ = true;
  const std::optional<fs::path> chosen = ui_ ? ui_->ChooseFileToSave(initial) : std::nullopt;
  return chosen && SaveToChosenPath(*chosen);
}

// Field kinds 16 and then 14 go to the end, each group in reverse order. From 14a, 5, 16b, 14c,
// 16d the first pass gives 14a, 5, 14c, 16d, 16b and the second 5, 16d, 16b, 14c, 14a.
void CDrawDoc::MoveRecipientNamesToTheTail() {
  for (const std::int32_t kind : {16, 14}) {
    ObjectList moved;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
      if ((*it)->fieldKind == kind) moved.push_back(std::move(*it));
    // Moved-out slots are null and must go before the next pass, which dereferences every pointer.
    std::erase(objects_, nullptr);
    for (auto& object : moved) objects_.push_back(std::move(object));
  }
}

bool CDrawDoc::OnSaveDocument(const fs::path& path) {
  CloseTextEditors();
  auto editedElsewhere = [&] {
    if (ui_) ui_->Ask("'" + FileName(path) + "' " + Text(kIdsEditingCannotSave), MB_ICONQUESTION);
    return false;
  };
  std::error_code error;
  // A new name is written even if nothing has changed. path_, readOnly_ and the lock change only
  // after the write succeeds, so a failure leaves the document tied to its old file.
  if (path.string() != path_) {
    if (fs::exists(path, error) && platform::InUseElsewhere(path)) return editedElsewhere();
    if (!WriteTo(path)) return false;
    ReleaseEditLock();
    path_ = path.string();
    readOnly_ = false;
    TakeEditLock();
    SetModifiedFlag(false);
    ShowTitle();
    return true;
  }
  // Tested before the modified flag: a file in use may have been opened with changes suppressed,
  // and would otherwise seem to be saved with nothing written.
  if (readOnly_ && platform::InUseElsewhere(path)) return editedElsewhere();
  if (!IsModified()) return true;
  if (readOnly_) {
    if (ui_) ui_->Ask("'" + FileName(path) + "' " + Text(kIdsReadOnlyFile), MB_ICONWARNING);
    return false;
  }
  MoveRecipientNamesToTheTail();
  // The lock stays on the old file until the new one has replaced it.
  if (!WriteTo(path)) return false;
  ReleaseEditLock();
  TakeEditLock();
  SetModifiedFlag(false);
  return true;
}

bool CDrawDoc::SaveModified() {
  if (!IsModified()) return true;
  std::string title = path_.empty() ? Text(kIdsFrameworkUntitled) : FileName(path_);
  std::string text = Text(kIdsSaveChanges);
  // The text must contain %1; without it, find gives npos and replace throws std::out_of_range.
  text.replace(text.find("%1"), 2, title);
  const int answer = ui_ ? ui_->Ask(text, MB_YESNOCANCEL) : IDNO;
  if (answer == IDCANCEL) return false;
  // A failed or cancelled save returns false, so OpenDocument stops and keeps the current
  // document.
  if (answer == IDYES) return FileSave();
  return true;
}

}  // namespace leafwright
