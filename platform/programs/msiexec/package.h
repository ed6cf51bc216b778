#pragma once

// The tables of an installation package that the msiexec stand-in acts on, read through the msi
// module.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace msiexec {

using Row = std::vector<std::u16string>;

struct Package {
  std::map<std::u16string, std::u16string> properties;
  std::vector<Row> directories;  // Directory, Directory_Parent, DefaultDir
  std::vector<Row> components;   // Component, ComponentId, Directory_, KeyPath
  std::vector<Row> files;        // File, Component_, FileName
};

// The package's tables; nullopt when it cannot be opened as a package. A table the package lacks
// is empty.
std::optional<Package> ReadPackage(const std::filesystem::path& path);

// The long name of a "short|long" name.
std::u16string LongName(const std::u16string& name);

// Every directory's target path: the standard folders on the platform's known folders, a
// directory named by a property with a value at that value, the others below their parent by
// their DefaultDir target name. nullopt for a directory whose parent chain is broken.
std::optional<std::map<std::u16string, std::filesystem::path>> ResolveDirectories(
    const Package& package, const std::map<std::u16string, std::u16string>& properties);

}  // namespace msiexec
