#pragma once

// Helpers of the device search tests: the settings file of the running test's platform root, and
// agents written as small scripts beside a library path of the test's choosing.
#include <filesystem>
#include <string>

namespace findhawk_testing {

// Findhawk.ini where the library keeps it in the current platform root.
std::filesystem::path IniPath();
std::u16string WideIniPath();

void WriteIni(const std::string& content);
std::string ReadIni();
// A value of the file ("" when missing).
std::string IniValue(const std::u16string& section, const char16_t* key);
void SetIniValue(const std::u16string& section, const char16_t* key, const std::string& value);

// A folder in the platform root holding a script named as the agent of
// "<folder>/tavfhawk.so"; returns that library path. The script runs `body` under /bin/sh.
std::filesystem::path LibraryWithScriptAgent(const std::string& body);
// A library path in an empty folder: no agent beside it.
std::filesystem::path LibraryWithoutAgent();

}  // namespace findhawk_testing
