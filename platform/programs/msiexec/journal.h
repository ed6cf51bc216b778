#pragma once

// What one msiexec run changes, kept so that a failure puts everything back: files written or
// removed (the old file set aside first), registry values and keys. Rollback undoes in reverse
// order; Commit drops what was set aside.
#include <filesystem>
#include <functional>
#include <vector>

#include "registry_place.h"

namespace msiexec {

class Journal {
 public:
  explicit Journal(std::filesystem::path asideFolder);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Before `path` is written or removed: a file there moves aside. False when it cannot.
  bool BeforeFile(const std::filesystem::path& path);
  // Before the value at `place` is written or removed.
  void BeforeValue(const RegistryPlace& place);
  // A key this run created (removed again on rollback).
  void CreatedKey(const RegistryPlace& place);
  // Before a key is removed (made again on rollback).
  void BeforeKeyRemoval(const RegistryPlace& place);

  void Rollback();
  void Commit();

 private:
  std::filesystem::path aside_;
  std::vector<std::function<void()>> undo_;
  std::vector<std::filesystem::path> setAside_;
  int next_ = 0;
};

// Removes a file and then the folders it leaves empty.
void RemoveFileAndEmptyFolders(const std::filesystem::path& file);

}  // namespace msiexec
