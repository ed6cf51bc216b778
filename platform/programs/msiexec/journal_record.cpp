/*
 * Turns journal records into lines of text and back. FormatRecord escapes each field, so that a
 * raw tab or line break in the text is always a separator; ParseJournal can therefore split first
 * and unescape afterwards. Both directions look kinds up in kKinds, so a new kind needs an entry
 * there. Damaged lines are skipped without a report.
 */
#include "journal_record.h"

#include <array>
#include <optional>

namespace msiexec {
namespace {

struct KindName {
  RecordKind kind;
  std::string_view name;
  std::size_t fields;  // the least number of fields
};
// The names are the format on disk: after a renaming, records in a leftover journal would be
// skipped and their changes not undone. The field counts let the replay index fields without
// checking, such as f[4] of a value record.
constexpr std::array<KindName, 11> kKinds = {{
    {RecordKind::Run, "run", 1},
    {RecordKind::Folder, "folder", 1},
    {RecordKind::New, "new", 2},
    {RecordKind::Aside, "aside", 2},
    {RecordKind::Copy, "copy", 2},
    {RecordKind::DropFolder, "dropfolder", 1},
    {RecordKind::Value, "value", 5},
    {RecordKind::Key, "key", 2},
    {RecordKind::KeyRemoval, "keyremoval", 2},
    {RecordKind::KeyValues, "keyvalues", 3},
    {RecordKind::Commit, "commit", 0},
}};

// The backslash has to be escaped too: C:\new is written C:\\new, or its \n would be read back as
// a line break.
void Escape(std::string_view field, std::string& line) {
  for (const char c : field) {
    if (c == '\\')
      line += "\\\\";
    else if (c == '\t')
      line += "\\t";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
}

std::optional<std::string> Unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\':
        text += '\\';
        break;
      case 't':
        text += '\t';
        break;
      case 'n':
        text += '\n';
        break;
      default:
        return std::nullopt;
    }
  }
  return text;
}

std::optional<JournalRecord> ParseLine(std::string_view line) {
  std::vector<std::string> words;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    std::optional<std::string> word = Unescape(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (!word) return std::nullopt;
    words.push_back(std::move(*word));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  for (const KindName& known : kKinds) {
    if (words[0] != known.name) continue;
    // More fields than the minimum are accepted, since a keyvalues record grows by three for each
    // value.
    if (words.size() - 1 < known.fields) return std::nullopt;
    return JournalRecord{known.kind, std::vector<std::string>(words.begin() + 1, words.end())};
  }
  return std::nullopt;
}

}  // namespace

std::string FormatRecord(const JournalRecord& record) {
  std::string line;
  for (const KindName& known : kKinds)
    if (known.kind == record.kind) line = known.name;
  for (const std::string& field : record.fields) {
    line += '\t';
    Escape(field, line);
  }
  return line + '\n';
}

std::vector<JournalRecord> ParseJournal(std::string_view text) {
  std::vector<JournalRecord> records;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    if (std::optional<JournalRecord> record = ParseLine(text.substr(start, end - start)))
      records.push_back(std::move(*record));
    start = end + 1;
  }
  return records;
}

}  // namespace msiexec
