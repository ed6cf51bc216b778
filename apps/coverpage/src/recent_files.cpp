#include "leafwright/recent_files.h"

#include <algorithm>

#include "leafwright/app_profile.h"

namespace leafwright {

namespace {

constexpr char16_t kSection[] = u"Recent File List";

std::u16string EntryName(std::size_t index) {
  std::u16string name = u"File";
  for (char c : std::to_string(index + 1)) name.push_back(char16_t(c));
  return name;
}

}  // namespace

void RecentFileList::Load() {
  entries_.clear();
  for (std::size_t i = 0; i < kSize; ++i) {
    std::u16string path = ProfileString(kSection, EntryName(i), u"");
    if (path.empty()) break;
    entries_.push_back(std::move(path));
  }
}

void RecentFileList::Add(const std::u16string& path) {
  if (path.empty()) return;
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
  std::u16string text = u"&";
  for (char c : std::to_string(index + 1)) text.push_back(char16_t(c));
  return text + u" " + entries_[index];
}

void RecentFileList::Save() const {
  for (std::size_t i = 0; i < kSize; ++i)
    WriteProfileString(kSection, EntryName(i), i < entries_.size() ? entries_[i] : std::u16string());
}

}  // namespace leafwright
