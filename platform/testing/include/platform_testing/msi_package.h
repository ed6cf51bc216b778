#pragma once

// Windows Installer packages for tests, made with msitools' msibuild from a Property table.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace platform_testing {

// A package at `path` whose Property table holds `properties` (name, value) in order; whether
// msibuild made it.
inline bool BuildMsiPackage(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::string>>& properties) {
  const std::filesystem::path idt = std::filesystem::path(path).concat(".Property.idt");
  {
    std::ofstream table(idt, std::ios::binary | std::ios::trunc);
    table << "Property\tValue\r\ns72\tl0\r\nProperty\tProperty\r\n";
    for (const auto& [name, value] : properties) table << name << '\t' << value << "\r\n";
  }
  std::filesystem::remove(path);
  std::string program = "msibuild", file = path.string(), option = "-i", table = idt.string();
  char* argv[] = {program.data(), file.data(), option.data(), table.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "msibuild", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::filesystem::remove(idt);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A table of a package in msibuild's text form: the column names, the column types and the key
// line (tab-separated), then the rows.
struct MsiTable {
  std::string name;
  std::string columns;
  std::string types;
  std::string keys;
  std::vector<std::string> rows;
};

// A package whose Property table holds `properties` and that has `tables` besides; whether
// msibuild made it.
inline bool BuildMsiPackage(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::string>>& properties,
                            const std::vector<MsiTable>& tables) {
  if (!BuildMsiPackage(path, properties)) return false;
  std::vector<std::string> files;
  for (const MsiTable& table : tables) {
    const std::filesystem::path idt = std::filesystem::path(path).concat("." + table.name + ".idt");
    std::ofstream out(idt, std::ios::binary | std::ios::trunc);
    out << table.columns << "\r\n" << table.types << "\r\n" << table.keys << "\r\n";
    for (const std::string& row : table.rows) out << row << "\r\n";
    files.push_back(idt.string());
  }
  if (files.empty()) return true;
  std::string program = "msibuild", file = path.string(), option = "-i";
  std::vector<char*> argv = {program.data(), file.data(), option.data()};
  for (std::string& name : files) argv.push_back(name.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "msibuild", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (const std::string& name : files) std::filesystem::remove(name);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The standard columns of the tables a package of files has, with `rows`.
inline MsiTable MsiDirectoryTable(std::vector<std::string> rows) {
  return {"Directory", "Directory\tDirectory_Parent\tDefaultDir", "s72\tS72\tl255", "Directory\tDirectory",
          std::move(rows)};
}
inline MsiTable MsiComponentTable(std::vector<std::string> rows) {
  return {"Component", "Component\tComponentId\tDirectory_\tAttributes\tCondition\tKeyPath",
          "s72\tS38\ts72\ti2\tS255\tS72", "Component\tComponent", std::move(rows)};
}
inline MsiTable MsiFileTable(std::vector<std::string> rows) {
  return {"File", "File\tComponent_\tFileName\tFileSize\tVersion\tLanguage\tAttributes\tSequence",
          "s72\ts72\tl255\ti4\tS72\tS20\tI2\ti2", "File\tFile", std::move(rows)};
}
inline MsiTable MsiRegistryTable(std::vector<std::string> rows) {
  return {"Registry", "Registry\tRoot\tKey\tName\tValue\tComponent_", "s72\ti2\tl255\tL255\tL0\ts72",
          "Registry\tRegistry", std::move(rows)};
}

// The tables of a package that puts `files` (names beside the package) into "<ProgramFiles>/
// <folder>" as one component with the first file as its key path.
inline std::vector<MsiTable> MsiFileTables(const std::string& folder, const std::vector<std::string>& files,
                                           const std::string& componentId) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < files.size(); ++i)
    rows.push_back("F" + std::to_string(i) + "\tMain\t" + files[i] + "\t0\t\t\t0\t" + std::to_string(i + 1));
  return {MsiDirectoryTable({"TARGETDIR\t\tSourceDir", "ProgramFilesFolder\tTARGETDIR\t.",
                             "INSTALLDIR\tProgramFilesFolder\t" + folder}),
          MsiComponentTable({"Main\t" + componentId + "\tINSTALLDIR\t0\t\t" + (files.empty() ? "" : "F0")}),
          MsiFileTable(std::move(rows))};
}

}  // namespace platform_testing
