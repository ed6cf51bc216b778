// The journal's lines as the format gives them: fields with tabs, line breaks and backslashes kept
// whole, and the lines a crash or damage leaves read as no record.
#include <gtest/gtest.h>

#include "journal_record.h"

namespace {

using msiexec::JournalRecord;
using msiexec::RecordKind;

TEST(JournalRecordTest, FieldsOfAnyTextComeBackWhole) {
  const struct {
    JournalRecord record;
    std::string line;
  } cases[] = {
      {{RecordKind::Commit, {}}, "commit\n"},
      {{RecordKind::Folder, {"/r/Program Files/Tervane"}}, "folder\t/r/Program Files/Tervane\n"},
      {{RecordKind::New, {"/r/a\tb\nc", "/r/.msi-1-0.new"}}, "new\t/r/a\\tb\\nc\t/r/.msi-1-0.new\n"},
      {{RecordKind::Value, {"2", "Software\\Tervane", "", "", ""}}, "value\t2\tSoftware\\\\Tervane\t\t\t\n"},
      {{RecordKind::KeyValues, {"2", "K", "1", "a\\t", "1", "00"}}, "keyvalues\t2\tK\t1\ta\\\\t\t1\t00\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(msiexec::FormatRecord(c.record), c.line);
    const std::vector<JournalRecord> read = msiexec::ParseJournal(c.line);
    ASSERT_EQ(read.size(), 1u) << c.line;
    EXPECT_EQ(read[0].kind, c.record.kind) << c.line;
    EXPECT_EQ(read[0].fields, c.record.fields) << c.line;
  }
}

TEST(JournalRecordTest, LinesOfNoRecordAreLeftOut) {
  const struct {
    std::string text;
    std::size_t records;
  } cases[] = {
      {"run\tid\nfolder\t/a\n", 2},
      {"run\tid\nfolder\t/a", 1},             // the last line cut short by a crash
      {"folder\t/a\\q\naside\t/b\t/c\n", 1},  // an escape the format does not know
      {"folder\t/a\\\naside\t/b\t/c\n", 1},   // a backslash that ends the line
      {"move\t/a\t/b\naside\t/b\n", 0},       // a kind it does not know; too few fields
      {"\n\ncommit\n", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(msiexec::ParseJournal(c.text).size(), c.records) << c.text;
}

}  // namespace
