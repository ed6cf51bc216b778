#pragma once

// The program's files beside itself and its settings profile ("Copyrelay.msf", ini form). Writes
// go to the user's twin of the program's folder (platform/program_store.h); the first write copies
// the installed file there so that its other values are kept.
#include <filesystem>
#include <string>

namespace copyrelay {

// The program's files: the profile, the print log, the localized texts and the Temp folder of
// printed files, all named after the program; and "Unprinted", where files given up unprinted are
// kept (the clean-up never looks there).
struct ProgramFiles {
  std::filesystem::path program;  // the program's full path
  std::filesystem::path Folder() const { return program.parent_path(); }
  std::filesystem::path WithExtension(const char* extension) const;
  std::filesystem::path Profile() const { return WithExtension(".msf"); }
  std::filesystem::path LogFile() const;  // where the print log is written
  std::filesystem::path LrcFile() const { return WithExtension(".lrc"); }
  // The folders, made when missing.
  std::filesystem::path TempFolder() const;
  std::filesystem::path UnprintedFolder() const;
};

class Profile {
 public:
  explicit Profile(std::filesystem::path file) : file_(std::move(file)) {}
  int GetInt(const char* section, const std::string& key, int defaultValue) const;
  std::string GetText(const char* section, const std::string& key) const;
  void WriteInt(const char* section, const std::string& key, int value) const;
  void WriteText(const char* section, const std::string& key, const std::string& value) const;

 private:
  std::filesystem::path file_;
};

// "Folder1" ... "Folder5" for slot 0 to 4.
std::string FolderSection(int slot);

}  // namespace copyrelay
