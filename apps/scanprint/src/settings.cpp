/*
 * Finds the program's own files and reads and writes its settings. Log, Temp and Unprinted
 * locations derive from the program's path and pass through the program store, as do the settings.
 * The settings path is resolved anew on each access, with separate lookups for reading and
 * writing.
 */
#include "copyrelay/settings.h"

#include <vector>

#include "platform/profile.h"
#include "platform/program_store.h"

namespace copyrelay {

// Works on a copy, because replace_extension changes the path it is called on.
std::filesystem::path ProgramFiles::WithExtension(const char* extension) const {
  std::filesystem::path path = program;
  return path.replace_extension(extension);
}

std::filesystem::path ProgramFiles::LogFile() const { return platform::ProgramStoreForWrite(WithExtension(".log")); }

std::filesystem::path ProgramFiles::TempFolder() const { return platform::ProgramStoreFolder(Folder() / "Temp"); }

std::filesystem::path ProgramFiles::UnprintedFolder() const {
  return platform::ProgramStoreFolder(Folder() / "Unprinted");
}

int Profile::GetInt(const char* section, const std::string& key, int defaultValue) const {
  const std::string path = platform::ProgramStoreForRead(file_).string();
  return int(GetPrivateProfileIntA(section, key.c_str(), defaultValue, path.c_str()));
}

std::string Profile::GetText(const char* section, const std::string& key) const {
  const std::string path = platform::ProgramStoreForRead(file_).string();
  std::vector<char> buffer(1024);
  const DWORD length =
      GetPrivateProfileStringA(section, key.c_str(), "", buffer.data(), DWORD(buffer.size()), path.c_str());
  // The returned length leaves out the closing zero; longer values are cut to 1023 characters.
  return std::string(buffer.data(), length);
}

void Profile::WriteInt(const char* section, const std::string& key, int value) const {
  WriteText(section, key, std::to_string(value));
}

void Profile::WriteText(const char* section, const std::string& key, const std::string& value) const {
  const std::filesystem::path twin = platform::ProgramStorePath(file_);
  std::error_code error;
  // Before the first write, the existing settings are copied to the store; otherwise the new file
  // would hold only the key written now.
  if (!std::filesystem::exists(twin, error) && std::filesystem::is_regular_file(file_, error))
    std::filesystem::copy_file(file_, platform::ProgramStoreForWrite(file_), error);
  const std::string path = platform::ProgramStoreForWrite(file_).string();
  WritePrivateProfileStringA(section, key.c_str(), value.c_str(), path.c_str());
}

// Slots count from 0, sections from 1: slot 0 is "Folder1".
std::string FolderSection(int slot) { return "Folder" + std::to_string(slot + 1); }

}  // namespace copyrelay
