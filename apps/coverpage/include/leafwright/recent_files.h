#pragma once

// The recently used files: at most five paths, newest first, kept in the profile's section
// "Recent File List" as "File1" to "File5".
#include <string>
#include <vector>

namespace leafwright {

class RecentFileList {
 public:
  static constexpr std::size_t kSize = 5;

  // Reads the profile's entries; empty values end the list.
  void Load();
  // Moves `path` to the front (an equal entry goes), drops the oldest past five, and writes the
  // profile.
  void Add(const std::u16string& path);
  // Drops entry `index` (a file that could not be opened) and writes the profile.
  void Remove(std::size_t index);
  const std::vector<std::u16string>& Entries() const { return entries_; }
  // The menu text of entry `index`: "&1 " and the path.
  std::u16string MenuText(std::size_t index) const;

 private:
  void Save() const;
  std::vector<std::u16string> entries_;
};

}  // namespace leafwright
