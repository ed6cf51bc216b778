#include "journal.h"

namespace msiexec {

namespace fs = std::filesystem;

void RemoveFileAndEmptyFolders(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  for (fs::path folder = file.parent_path(); !folder.empty() && fs::is_empty(folder, error);
       folder = folder.parent_path())
    if (!fs::remove(folder, error)) break;
}

Journal::Journal(fs::path asideFolder) : aside_(std::move(asideFolder)) {}

Journal::~Journal() { Commit(); }

bool Journal::BeforeFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) {
    undo_.push_back([path] { RemoveFileAndEmptyFolders(path); });
    return true;
  }
  if (!fs::is_regular_file(status)) return false;
  fs::create_directories(aside_, error);
  const fs::path aside = aside_ / std::to_string(next_++);
  fs::rename(path, aside, error);
  if (error) {
    // Another file system: a copy stands in for the move.
    error.clear();
    if (!fs::copy_file(path, aside, fs::copy_options::overwrite_existing, error) || !fs::remove(path, error))
      return false;
  }
  setAside_.push_back(aside);
  undo_.push_back([path, aside] {
    std::error_code ignored;
    fs::remove(path, ignored);
    fs::create_directories(path.parent_path(), ignored);
    fs::rename(aside, path, ignored);
  });
  return true;
}

void Journal::BeforeValue(const RegistryPlace& place) {
  undo_.push_back([place, old = ReadRegistryValue(place)] {
    if (!old) {
      DeleteRegistryPlace(place);
      return;
    }
    bool created = false;
    WriteRegistryValue(place, *old, created);
  });
}

void Journal::CreatedKey(const RegistryPlace& place) {
  RegistryPlace key = place;
  key.keyOnly = true;
  undo_.push_back([key] { DeleteRegistryPlace(key); });
}

void Journal::BeforeKeyRemoval(const RegistryPlace& place) {
  undo_.push_back([place] {
    bool created = false;
    CreateRegistryKey(place, created);
  });
}

void Journal::Rollback() {
  for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
  undo_.clear();
  Commit();
}

void Journal::Commit() {
  undo_.clear();
  std::error_code error;
  for (const fs::path& aside : setAside_) fs::remove(aside, error);
  setAside_.clear();
  if (fs::is_directory(aside_, error) && fs::is_empty(aside_, error)) fs::remove(aside_, error);
}

}  // namespace msiexec
