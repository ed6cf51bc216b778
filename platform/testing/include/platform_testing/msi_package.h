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

}  // namespace platform_testing
