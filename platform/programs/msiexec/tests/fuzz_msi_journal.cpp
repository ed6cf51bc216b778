// A journal's text from any bytes: its records parse, read as registry places and data, and
// written again give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "journal_record.h"
#include "journal_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const msiexec::JournalRecord& record : msiexec::ParseJournal(text)) {
    msiexec::FieldsPlace(record.fields, record.kind != msiexec::RecordKind::Value);
    if (record.fields.size() >= 5) msiexec::FieldsData(record.fields[3], record.fields[4]);
    const std::vector<msiexec::JournalRecord> again = msiexec::ParseJournal(msiexec::FormatRecord(record));
    if (again.size() != 1 || again[0].kind != record.kind || again[0].fields != record.fields) std::abort();
  }
  return 0;
}
