#pragma once

// What msiexec keeps of an installed product under the platform root's installer folder: the
// cached package and the lists of what the product put down (files, shortcuts, registry values),
// which a removal or an update reads back.
#include <filesystem>
#include <string>
#include <vector>

namespace msiexec {

enum class Kept { Files, Shortcuts, Registry };

std::filesystem::path InstallerFolder();
std::filesystem::path CachedPackage(const std::u16string& productCode);

std::filesystem::path KeptPath(const std::u16string& productCode, Kept kind);
// One entry a line (UTF-8); none when the list is missing.
std::vector<std::string> ReadKept(const std::u16string& productCode, Kept kind);
// Written whole; false when it cannot be.
bool WriteKept(const std::u16string& productCode, Kept kind, const std::vector<std::string>& entries);

}  // namespace msiexec
