#pragma once

// The tables of an installation package that the msiexec stand-in acts on, read through the msi
// module. Each row holds the columns named beside its table, in that order, as text (integers in
// decimal, an empty text for a null).
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace msiexec {

using Row = std::vector<std::u16string>;

struct Package {
  std::map<std::u16string, std::u16string> properties;
  std::vector<Row> directories;        // Directory, Directory_Parent, DefaultDir
  std::vector<Row> components;         // Component, ComponentId, Directory_, KeyPath, Condition
  std::vector<Row> files;              // File, Component_, FileName, Sequence, FileSize
  std::vector<Row> media;              // DiskId, LastSequence, Cabinet
  std::vector<Row> features;           // Feature, Feature_Parent, Level
  std::vector<Row> featureComponents;  // Feature_, Component_
  std::vector<Row> featureConditions;  // Feature_, Level, Condition (the Condition table)
  std::vector<Row> sequence;           // Action, Condition, Sequence (InstallExecuteSequence)
  std::vector<Row> customActions;      // Action, Type, Source, Target
  std::vector<Row> registry;           // Registry, Root, Key, Name, Value, Component_
  std::vector<Row> shortcuts;          // Shortcut, Directory_, Name, Component_, Target, Arguments, Description,
                                       // IconIndex, ShowCmd, WkDir
};

// The package's tables; nullopt when it cannot be opened as a package. A table the package lacks
// is empty.
std::optional<Package> ReadPackage(const std::filesystem::path& path);

// The bytes of the package's stream `name` (an embedded cabinet); nullopt when there is no such
// stream or it is longer than `limit`.
std::optional<std::string> ReadPackageStream(const std::filesystem::path& path, const std::u16string& name,
                                             std::size_t limit);

// The long name of a "short|long" name.
std::u16string LongName(const std::u16string& name);

// Every directory's target path: the standard folders on the platform's known folders, a
// directory named by a property with a value at that value, the others below their parent by
// their DefaultDir target name. nullopt for a directory whose parent chain is broken.
std::optional<std::map<std::u16string, std::filesystem::path>> ResolveDirectories(
    const Package& package, const std::map<std::u16string, std::u16string>& properties);

}  // namespace msiexec
