/*
 * Keeps the list of recent files, newest first, and mirrors it to the profile as File1, File2 and
 * so on. Load fills the list from there, while Add and Remove save each change at once.
 */
#include "leafwright/recent_files.h"

#include <algorithm>

#include "leafwright/app_profile.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr char16_t kSection[] = u"Recent File List";

// The one-based number of entry `index`, as the profile's names and the menu texts show it.
std::u16string Ordinal(std::size_t index) { return platform::Utf8ToWide(std::to_string(index + 1)); }

std::u16string EntryName(std::size_t index) { return u"File" + Ordinal(index); }

}  // namespace

void RecentFileList::Load() {
  entries_.clear();
  for (std::size_t i = 0; i < kSize; ++i) {
    std::u16string path = ProfileString(kSection, EntryName(i), u"");
    // Entries are stored without gaps, so the first empty one ends the list.
    if (path.empty()) break;
    entries_.push_back(std::move(path));
  }
}

void RecentFileList::Add(const std::u16string& path) {
  if (path.empty()) return;
  // Erasing first moves a known path to the top instead of listing it twice. Paths must match
  // exactly, including case.
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kSize) entries_.resize(kSize);
  Save();
}

void RecentFileList::Remove(std::size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + std::ptrdiff_t(index));
  Save();
}

std::u16string RecentFileList::MenuText(std::size_t index) const {
  if (index >= entries_.size()) return {};
  // The ampersand makes the number the menu's access key: index 0 gives "&1 " and the path.
  return u"&" + Ordinal(index) + u" " + entries_[index];
}

void RecentFileList::Save() const {
  // Slots past the end are written empty, or Load would bring removed files back.
  for (std::size_t i = 0; i < kSize; ++i)
    WriteProfileString(kSection, EntryName(i), i < entries_.size() ? entries_[i] : std::u16string());
}

}  // namespace leafwright
