/*
 * Reads a profile file once and answers later lookups from memory. The constructor walks the lines
 * and builds an Index of sections and entries, and SectionEntries, Value and Int search it without
 * going back to the file, so later changes to the file do not show. A file that cannot be located
 * or read leaves an empty index and the reason in loadError_, so lookups then find nothing.
 */
#include "platform/profile_snapshot.h"

#include <filesystem>
#include <unordered_map>

#include "platform/text.h"
#include "profile_file.h"

namespace platform {

using namespace profile;

// The first occurrence of each section, and in it the first line of each key, by the names folded
// to upper case as the reads compare them.
struct ProfileSnapshot::Index {
  struct Entry {
    // The file's own spelling; the folded form is the key in byKey.
    std::u16string name;
    std::u16string value;  // as written, quotes kept
    bool hasValue = false;
  };
  struct Section {
    std::vector<Entry> entries;
    // Positions in `entries`, which keeps the file's order for SectionEntries.
    std::unordered_map<std::u16string, std::size_t> byKey;
  };
  std::unordered_map<std::u16string, Section> sections;

  const Section* Find(std::u16string_view name) const {
    const auto found = sections.find(ToUpper(Trim(name)));
    return found != sections.end() ? &found->second : nullptr;
  }
};

ProfileSnapshot::ProfileSnapshot(std::u16string_view fileName) {
  auto index = std::make_unique<Index>();
  ProfileText text;
  std::filesystem::path path;
  loadError_ = fileName.empty() ? ERROR_INVALID_PARAMETER : ProfilePath(fileName, path);
  // When this is skipped or fails, `text` is empty and the loop below ends at once.
  if (loadError_ == ERROR_SUCCESS) loadError_ = text.Load(path);
  LineReader reader(text);
  Index::Section* section = nullptr;
  while (reader.Next()) {
    if (reader.IsHeader()) {
      // A later section of the same name is never read.
      const auto [at, added] = index->sections.try_emplace(ToUpper(reader.Decoded().name));
      // The pointer survives later insertions, because an unordered_map does not move its elements
      // when it grows. Null makes the lines of a repeated section, and those ahead of the first
      // header, be skipped.
      section = added ? &at->second : nullptr;
      continue;
    }
    if (section == nullptr) continue;
    const Line& line = reader.Decoded();
    if (line.kind != Kind::Key) continue;
    // The position is the one the entry gets if it is pushed next. For a repeated key nothing is
    // added, and the first line's value stays.
    const auto [at, added] = section->byKey.try_emplace(ToUpper(line.name), section->entries.size());
    if (added) section->entries.push_back({std::u16string(line.name), std::u16string(line.value), line.hasValue});
  }
  index_ = std::move(index);
}

// Index is complete only in this file, so the members that may destroy one are defined here.
ProfileSnapshot::~ProfileSnapshot() = default;
ProfileSnapshot::ProfileSnapshot(ProfileSnapshot&&) noexcept = default;
ProfileSnapshot& ProfileSnapshot::operator=(ProfileSnapshot&&) noexcept = default;

std::vector<std::u16string> ProfileSnapshot::SectionEntries(std::u16string_view name) const {
  std::vector<std::u16string> entries;
  if (const Index::Section* section = index_->Find(name)) {
    entries.reserve(section->entries.size());
    for (const Index::Entry& entry : section->entries)
      entries.push_back(entry.hasValue ? entry.name + u"=" + entry.value : entry.name);
  }
  return entries;
}

std::optional<std::u16string> ProfileSnapshot::Value(std::u16string_view name, std::u16string_view key) const {
  const Index::Section* section = index_->Find(name);
  if (section == nullptr) return std::nullopt;
  const auto found = section->byKey.find(ToUpper(Trim(key)));
  if (found == section->byKey.end()) return std::nullopt;
  const Index::Entry& entry = section->entries[found->second];
  // A key line without '=' reads as missing, while "key=" gives an empty string.
  if (!entry.hasValue) return std::nullopt;
  return StripQuotes(entry.value);
}

UINT ProfileSnapshot::Int(std::u16string_view section, std::u16string_view key, INT defaultValue) const {
  const std::optional<std::u16string> value = Value(section, key);
  // Only a missing or empty value gives the default. Text without digits, such as "abc", goes
  // through ParseInt and gives 0.
  return value && !value->empty() ? ParseInt(*value) : static_cast<UINT>(defaultValue);
}

}  // namespace platform
