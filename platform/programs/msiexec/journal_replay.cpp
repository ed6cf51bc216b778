/*
 * Replays journal records in either direction: UndoRecords walks them backwards to restore the
 * earlier state, and FinishRecords walks them forwards to delete what a committed run kept for
 * undoing. Both tolerate steps that never happened or were already replayed, because a run can die
 * between a record and its change, or during the replay itself. Only a file that cannot be put
 * back makes an undo count as incomplete; other failures do not. The field helpers convert
 * registry places and data to and from the journal's strings, so each pair must keep the same
 * field order.
 */
#include "journal_replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/text.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Removes a file the run made; one that is gone already is no failure.
void RemoveMade(const std::string& path, Log& log) {
  if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
    log.Line("Cannot remove " + path + ": " + std::strerror(errno));
}

// Puts a file set aside back in its place.
bool PutBack(const std::string& aside, const std::string& path, Log& log) {
  if (!Exists(aside)) return true;  // never set aside, or put back already
  std::error_code ignored;
  // The folder may have gone since the file was set aside. An error here is ignored because the
  // rename then fails and reports it.
  fs::create_directories(fs::path(path).parent_path(), ignored);
  if (::rename(aside.c_str(), path.c_str()) == 0) return true;
  log.Line("Cannot put " + path + " back from " + aside + ": " + std::strerror(errno));
  return false;
}

// Reads the values from index 3 on in groups of name, type and data: nine fields give groups at 3
// and 6. nullopt means the key did not exist, unlike an empty list, which means a key without
// values.
std::optional<KeyValues> FieldsValues(const std::vector<std::string>& fields) {
  if (fields[2] != "1") return std::nullopt;
  KeyValues values;
  for (std::size_t i = 3; i + 2 < fields.size(); i += 3) {
    if (std::optional<RegistryData> data = FieldsData(fields[i + 1], fields[i + 2]))
      values.emplace_back(platform::Utf8ToWide(fields[i]), std::move(*data));
  }
  return values;
}

bool Undo(const JournalRecord& record, Log& log) {
  const std::vector<std::string>& f = record.fields;
  switch (record.kind) {
    case RecordKind::Folder:
      ::rmdir(f[0].c_str());  // only when empty: what else is in it is not the run's
      return true;
    case RecordKind::New:
      RemoveMade(f[1], log);
      // Put set any earlier file aside before making this record, so what lies here now is taken
      // as the run's own. The old file returns when the replay reaches the aside record before
      // this one.
      RemoveMade(f[0], log);
      return true;
    case RecordKind::Aside:
      return PutBack(f[1], f[0], log);
    case RecordKind::Copy:
      RemoveMade(f[1] + ".part", log);
      return PutBack(f[1], f[0], log);
    case RecordKind::Value:
      if (const std::optional<RegistryPlace> place = FieldsPlace(f, false)) {
        // An absent value was recorded with an empty type, which FieldsData refuses, so the value
        // the run made is deleted.
        if (const std::optional<RegistryData> old = FieldsData(f[3], f[4]))
          WriteRegistryValue(*place, *old);
        else
          DeleteRegistryPlace(*place);
      }
      return true;
    case RecordKind::Key:
      if (const std::optional<RegistryPlace> key = FieldsPlace(f, true)) DeleteRegistryPlace(*key);
      return true;
    case RecordKind::KeyRemoval:
      if (const std::optional<RegistryPlace> key = FieldsPlace(f, true)) CreateRegistryKey(*key);
      return true;
    case RecordKind::KeyValues:
      if (const std::optional<RegistryPlace> key = FieldsPlace(f, true)) RestoreKeyValues(*key, FieldsValues(f));
      return true;
    case RecordKind::Run:
    case RecordKind::DropFolder:
    case RecordKind::Commit:
      return true;
  }
  return true;
}

}  // namespace

std::vector<std::string> PlaceFields(const RegistryPlace& place) {
  return {std::to_string(place.root), platform::WideToUtf8(place.key), platform::WideToUtf8(place.name)};
}

std::optional<RegistryPlace> FieldsPlace(const std::vector<std::string>& fields, bool keyOnly) {
  // The root is a single digit from 0 to 3; a journal line with any other root yields no place,
  // and Undo then leaves the registry alone.
  if (fields.size() < 2 || fields[0].size() != 1 || fields[0][0] < '0' || fields[0][0] > '3') return std::nullopt;
  RegistryPlace place{fields[0][0] - '0', platform::Utf8ToWide(fields[1]), {}, keyOnly};
  if (place.key.empty()) return std::nullopt;
  if (!keyOnly) {
    if (fields.size() < 3) return std::nullopt;
    place.name = platform::Utf8ToWide(fields[2]);
  }
  return place;
}

std::vector<std::string> DataFields(const RegistryData& data) {
  return {std::to_string(data.type), HexOfBytes(data.bytes)};
}

std::optional<RegistryData> FieldsData(const std::string& type, const std::string& hex) {
  // At most ten digits keeps stoull from overflowing. Ten digits can still exceed 32 bits, as
  // 4294967296 does, so the range is checked again below.
  if (type.empty() || type.size() > 10 || type.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long number = std::stoull(type);
  std::optional<std::string> bytes = BytesOfHex(platform::Utf8ToWide(hex));
  if (number > 0xFFFFFFFFull || !bytes) return std::nullopt;
  return RegistryData{static_cast<DWORD>(number), std::move(*bytes)};
}

bool UndoRecords(const std::vector<JournalRecord>& records, Log& log) {
  bool whole = true;
  // Undo stands before && so that it runs for each record even after one has failed; the other way
  // round, the first failure would skip the rest.
  for (auto record = records.rbegin(); record != records.rend(); ++record) whole = Undo(*record, log) && whole;
  return whole;
}

// Results are ignored, since a file already gone is the expected case when a clean-up is repeated.
// Folders go in recorded order, so a nested one has to be recorded before its parent for both to
// be removed.
void FinishRecords(const std::vector<JournalRecord>& records) {
  for (const JournalRecord& record : records) {
    const std::vector<std::string>& f = record.fields;
    switch (record.kind) {
      case RecordKind::New:
        if (!f[1].empty()) ::unlink(f[1].c_str());
        break;
      case RecordKind::Aside:
        ::unlink(f[1].c_str());
        break;
      case RecordKind::Copy:
        ::unlink(f[1].c_str());
        ::unlink((f[1] + ".part").c_str());
        break;
      case RecordKind::DropFolder:
        ::rmdir(f[0].c_str());
        break;
      default:
        break;
    }
  }
}

}  // namespace msiexec
