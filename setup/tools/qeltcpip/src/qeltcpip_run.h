#pragma once

// One run of the port tool: options, settings file, host, model key, port setting, add. The
// answer is the exit code; every failure is an exception mapped to its code here.
#include <filesystem>
#include <string>
#include <vector>

namespace QelPortwright {

// Exit codes by exception class.
inline constexpr int kExitAdded = 0;
inline constexpr int kExitAddPortFailure = 1;
inline constexpr int kExitDuplicatePort = 2;
inline constexpr int kExitDuplicatePortConfig = 3;
inline constexpr int kExitInvalidArgument = 4;
inline constexpr int kExitInvalidPortConfig = 5;
inline constexpr int kExitMissingConfigIniFile = 6;
inline constexpr int kExitOpenPortMonitorFailure = 7;
inline constexpr int kExitOther = -1;

// The model key of a ROM version: blanks removed, the last 6 characters cut off.
std::u16string model_key(const std::u16string& rom);

// The per-model settings file, beside the program.
inline constexpr char PortwrightIni[] = "portwright.ini";

// `arguments` are the words after the program name (ANSI); the settings file is PortwrightIni in
// `programFolder`.
int Run(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder);

}  // namespace QelPortwright
