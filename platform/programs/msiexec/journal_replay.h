#pragma once

// The journal's records played back: undone in reverse order after a failure, or finished after a
// success. Each step finds out what was done before it acts, so that playing a journal twice (a
// run that dies while it plays one) does no harm.
#include <optional>
#include <string>
#include <vector>

#include "journal_record.h"
#include "log.h"
#include "registry_place.h"

namespace msiexec {

// A registry place as record fields (root, key, name) and back; nullopt for fields of no place.
std::vector<std::string> PlaceFields(const RegistryPlace& place);
std::optional<RegistryPlace> FieldsPlace(const std::vector<std::string>& fields, bool keyOnly);

// Registry data as record fields (type, data in hex) and back.
std::vector<std::string> DataFields(const RegistryData& data);
std::optional<RegistryData> FieldsData(const std::string& type, const std::string& hex);

// Undoes `records` from the last to the first. False when a file set aside could not be put back.
bool UndoRecords(const std::vector<JournalRecord>& records, Log& log);
// Drops what a committed run set aside and removes the folders it emptied.
void FinishRecords(const std::vector<JournalRecord>& records);

}  // namespace msiexec
