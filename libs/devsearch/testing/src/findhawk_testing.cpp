/*
 * Gives the tests access to the settings file and builds library folders with or without an agent.
 * The ini helpers all go through IniPath(), which asks for the platform folder on each call and so
 * follows a change of root.
 */
#include "findhawk_testing/findhawk_testing.h"

#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace findhawk_testing {

fs::path IniPath() {
  return platform::KnownFolder(platform::Folder::CommonAppData) / "Pellan" / "Findhawk" / "Findhawk.ini";
}

std::u16string WideIniPath() { return platform::Utf8ToWide(IniPath().string()); }

void WriteIni(const std::string& content) {
  fs::create_directories(IniPath().parent_path());
  // Replaces the whole file; binary mode keeps the line ends as given.
  std::ofstream(IniPath(), std::ios::binary) << content;
}

std::string ReadIni() {
  std::ifstream file(IniPath(), std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string IniValue(const std::u16string& section, const char16_t* key) {
  // Holds 511 characters and the closing zero; a longer value comes back cut.
  char16_t buffer[512] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"", buffer, 512, WideIniPath().c_str());
  return platform::WideToUtf8(buffer);
}

void SetIniValue(const std::u16string& section, const char16_t* key, const std::string& value) {
  fs::create_directories(IniPath().parent_path());
  WritePrivateProfileStringW(section.c_str(), key, platform::Utf8ToWide(value).c_str(), WideIniPath().c_str());
}

fs::path LibraryWithScriptAgent(const std::string& body) {
  const fs::path folder = platform_testing::CurrentRoot() / "agent";
  fs::create_directories(folder);
  const fs::path script = folder / "tavfhawk";
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // it can be started.
  std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(script, fs::perms::owner_all);
  // No file is created at this path; its folder and base name lead to the script.
  return folder / "tavfhawk.so";
}

fs::path LibraryWithoutAgent() {
  const fs::path folder = platform_testing::CurrentRoot() / "no-agent";
  fs::create_directories(folder);
  return folder / "tavfhawk.so";
}

}  // namespace findhawk_testing
