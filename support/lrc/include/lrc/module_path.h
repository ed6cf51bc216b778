#pragma once

// The paths of the files that lie beside a module and carry its name (its string file, its
// resource library).
#include <string>
#include <string_view>

#include "platform/types.h"

namespace lrc {

struct PathParts {
  std::u16string folder;     // with its trailing separator; empty for a bare name
  std::u16string baseName;   // without the extension
  std::u16string extension;  // from the last "." of the file name on, or empty
};

// Splits a path; both "/" and "\" separate folders.
PathParts SplitModulePath(std::u16string_view path);

// The full path of a module as UTF-16; empty when the handle names no module.
std::u16string ModuleFilePath(HMODULE module);

// A file in the module's folder: the base name and extension of `name` where it has them, else
// the module's base name and `defaultExtension`. Only the name of `name` counts, never its
// folders. Empty when the module's path cannot be had.
std::u16string PathBesideModule(HMODULE module, std::u16string_view name, std::u16string_view defaultExtension);

}  // namespace lrc
