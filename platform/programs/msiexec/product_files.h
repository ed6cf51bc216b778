#pragma once

// What msiexec keeps of an installed product under the platform root's installer folder: the
// cached package and the lists of what the product put down (files, shortcuts, registry values,
// the folders it made), which a removal or an update reads back.
#include <filesystem>
#include <string>
#include <vector>

namespace msiexec {

enum class Kept { Files, Shortcuts, Registry, Folders };

std::filesystem::path InstallerFolder();
std::filesystem::path CachedPackage(const std::u16string& productCode);

std::filesystem::path KeptPath(const std::u16string& productCode, Kept kind);
// One entry a line (UTF-8); none when the list is missing.
std::vector<std::string> ReadKept(const std::u16string& productCode, Kept kind);
// A list's text.
std::string KeptText(const std::vector<std::string>& entries);

}  // namespace msiexec
