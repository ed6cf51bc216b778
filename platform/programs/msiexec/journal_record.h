#pragma once

// The lines of an msiexec run's journal: one record a line, written and flushed to disk before the
// change it describes, so that a run that dies leaves what the next run needs to undo it. A line
// is the record's kind and its fields, separated by tabs; a backslash, tab or line break inside a
// field is written "\\", "\t", "\n".
#include <string>
#include <string_view>
#include <vector>

namespace msiexec {

enum class RecordKind {
  Run,         // run id: the first record of a journal
  Folder,      // path: a folder about to be made
  New,         // path, temporary sibling (or empty): a file about to be put where there is none
  Aside,       // path, aside: a file about to be moved aside (kept until the run commits)
  Copy,        // path, aside: a copy of a file about to be set aside (made as "<aside>.part" first)
  DropFolder,  // path: a folder to remove, when empty, once the run has committed
  Value,       // root, key, name, type (empty for no value), data in hex: a value before it changes
  Key,         // root, key: a key about to be made
  KeyRemoval,  // root, key: a key about to be removed
  KeyValues,   // root, key, "1" or "0" for whether it exists, then name, type, data of each value
  Commit,      // the run has succeeded: what remains is to drop what it set aside
};

struct JournalRecord {
  RecordKind kind = RecordKind::Run;
  std::vector<std::string> fields;
};

// The record as one line with its line break.
std::string FormatRecord(const JournalRecord& record);

// The records of a journal's text. A last line without its line break (cut by a crash while it was
// written) and lines that are no record are left out.
std::vector<JournalRecord> ParseJournal(std::string_view text);

}  // namespace msiexec
