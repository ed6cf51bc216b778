/*
 * Changes profile files by turning the loaded text into a list of pieces, one for each original
 * line, and letting a change drop, replace or insert pieces. ChangeFile holds the process-wide
 * lock while it loads the text, runs the change on an Edit and writes the bytes that the Edit
 * joins together. The change functions find their lines by walking the loaded text, which stays as
 * it was, and then use those line indices on the pieces. They therefore need an Edit that has not
 * been edited yet.
 */
#include "profile_edit.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace platform::profile {
namespace {

std::u16string Entry(Text key, Text value) { return std::u16string(key) + u"=" + std::u16string(value); }

// The lines of the first section named `section` that set `key` (any key when `key` is empty).
std::optional<std::size_t> KeyLines(const ProfileText& text, Text section, Text key, std::vector<std::size_t>& found) {
  return WalkSection(text, section, [&](LineReader& reader) {
    const Line& line = reader.Decoded();
    if (line.kind == Kind::Key && (key.empty() || SameName(line.name, key))) found.push_back(reader.Index());
    return true;
  });
}

// An error not listed here, such as a full disk, becomes ERROR_WRITE_FAULT.
DWORD WriteError(std::error_code ec) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return ERROR_PATH_NOT_FOUND;
  if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system) return ERROR_ACCESS_DENIED;
  return ERROR_WRITE_FAULT;
}

// Two changes to one file in this process never lose each other.
std::mutex g_writeMutex;

}  // namespace

// The Edit keeps a reference to the text, so the text must outlive it. An empty body leaves both
// lists empty.
Edit::Edit(const ProfileText& text) : text_(text) {
  for (std::size_t at = text.BodyBegin(); at < text.BodyEnd(); at = lines_.back().next) {
    lines_.push_back(text.LineAt(at));
    pieces_.push_back({lines_.size() - 1, {}});
  }
}

void Edit::Erase(std::size_t from, std::size_t to) {
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(from), pieces_.begin() + static_cast<std::ptrdiff_t>(to));
}

void Edit::Insert(std::size_t at, const std::vector<std::u16string>& texts) {
  std::vector<Piece> added;
  for (const auto& t : texts) added.push_back({Piece::kNew, t});
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

bool Edit::EndsBlank() const {
  // With no pieces there is nothing to set a section off from, so a section added to an empty file
  // starts on its first line.
  if (pieces_.empty()) return true;
  const Piece& last = pieces_.back();
  return last.original == Piece::kNew ? last.text.empty()
                                      : Classify(text_.Decode(lines_[last.original])).kind == Kind::Blank;
}

void Edit::AppendSection(profile::Text section, const std::vector<std::u16string>& entries) {
  if (!EndsBlank()) pieces_.push_back({});
  pieces_.push_back({Piece::kNew, u"[" + std::u16string(section) + u"]"});
  Insert(pieces_.size(), entries);
}

std::string Edit::Bytes() const {
  const std::string lineEnd = text_.LineEnd();
  std::string out(text_.Bytes().substr(0, text_.BodyBegin()));
  bool needBreak = false;  // the last line written has no line break of its own
  for (const Piece& piece : pieces_) {
    // An original last line may lack a break. When b=2 is added after a final a=1, the break goes
    // in here so the two do not run together; when nothing follows, the file still ends without
    // one.
    if (needBreak) out += lineEnd;
    if (piece.original == Piece::kNew) {
      out += text_.Encode(piece.text);
      out += lineEnd;
      needBreak = false;
    } else {
      const Span& line = lines_[piece.original];
      out.append(text_.Bytes().substr(line.begin, line.next - line.begin));
      needBreak = line.end == line.next;
    }
  }
  return out;
}

bool SetValue(Edit& edit, Text section, Text key, Text value) {
  std::optional<std::size_t> keyLine, lastKey;
  // A copy, because line.name points into the reader's buffer, which is gone once WalkSection
  // returns.
  std::u16string keyName;
  const auto header = WalkSection(edit.Text(), section, [&](LineReader& reader) {
    const Line& line = reader.Decoded();
    if (line.kind != Kind::Key) return true;
    lastKey = reader.Index();
    if (!SameName(line.name, key)) return true;
    keyLine = reader.Index();
    keyName = line.name;  // the file's spelling stays
    return false;
  });
  if (!header) {
    edit.AppendSection(section, {Entry(key, value)});
  } else if (keyLine) {
    // The whole line is rebuilt, so spacing around '=' goes: "Size = 1" set to 2 becomes "Size=2".
    edit.Pieces()[*keyLine] = {Piece::kNew, Entry(keyName, value)};
  } else {
    // After the section's last key, ahead of blank lines and comments that follow it.
    edit.Insert(lastKey.value_or(*header) + 1, {Entry(key, value)});
  }
  return true;
}

bool DeleteKey(Edit& edit, Text section, Text key) {
  std::vector<std::size_t> lines;
  KeyLines(edit.Text(), section, key, lines);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) edit.Erase(*it, *it + 1);
  return !lines.empty();
}

// A section goes from its header to its last line that is neither blank nor a comment: what
// follows that usually introduces the next section.
bool DeleteSection(Edit& edit, Text section) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t start = Piece::kNew, last = 0;  // the header and the last line of a section that goes
  const auto close = [&] {
    if (start != Piece::kNew) ranges.emplace_back(start, last + 1);
    start = Piece::kNew;
  };
  LineReader reader(edit.Text());
  while (reader.Next()) {
    if (reader.IsHeader()) {
      close();
      if (SameName(reader.Decoded().name, section)) start = last = reader.Index();
    } else if (start != Piece::kNew) {
      const Kind kind = reader.Decoded().kind;
      if (kind != Kind::Blank && kind != Kind::Comment) last = reader.Index();
    }
  }
  close();
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) edit.Erase(it->first, it->second);
  return !ranges.empty();
}

bool ReplaceSection(Edit& edit, Text section, const std::vector<std::u16string>& entries) {
  std::vector<std::size_t> keys;
  const auto header = KeyLines(edit.Text(), section, {}, keys);
  if (!header) {
    edit.AppendSection(section, entries);
    return true;
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) edit.Erase(*it, *it + 1);
  // The erased lines all lie at or after keys.front(), so that index still marks the same place. A
  // section without keys gets the entries right below its header.
  edit.Insert(keys.empty() ? *header + 1 : keys.front(), entries);
  return true;
}

BOOL ChangeFile(const std::filesystem::path& path, const std::function<bool(Edit&)>& change) {
  std::lock_guard lock(g_writeMutex);
  ProfileText text;
  // A missing file goes on as an empty text, so setting a value in it can create the file.
  if (const DWORD error = text.Load(path); error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
    SetLastError(error);
    return FALSE;
  }
  // The pieces cover only the body, so a write would drop the bytes after it, such as those behind
  // a NUL.
  if (!text.Writable()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  Edit edit(text);
  // A change that returns false writes nothing and still succeeds, so deleting a key from a
  // missing file does not create it.
  if (change(edit)) {
    if (const std::error_code ec = WriteFileAtomically(path, edit.Bytes())) {
      SetLastError(WriteError(ec));
      return FALSE;
    }
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace platform::profile
