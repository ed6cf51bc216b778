/*
 * Places a file in a module's own folder. The module's path and the wanted name go through the
 * same split, and the parts are recombined so that the module's base name and the default
 * extension fill what the name leaves out.
 */
#include "lrc/module_path.h"

#include "platform/module.h"
#include "platform/text.h"

namespace lrc {

PathParts SplitModulePath(std::u16string_view path) {
  PathParts parts;
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  parts.folder = path.substr(0, nameStart);
  const std::u16string_view name = path.substr(nameStart);
  const std::size_t dot = name.rfind(u'.');
  // Without a dot, npos takes the whole name; "a.b.lrc" splits into "a.b" and ".lrc".
  parts.baseName = name.substr(0, dot);
  if (dot != std::u16string_view::npos) parts.extension = name.substr(dot);
  return parts;
}

std::u16string ModuleFilePath(HMODULE module) { return platform::Utf8ToWide(platform::ModulePath(module).string()); }

std::u16string PathBesideModule(HMODULE module, std::u16string_view name, std::u16string_view defaultExtension) {
  const std::u16string modulePath = ModuleFilePath(module);
  if (modulePath.empty()) return {};
  const PathParts own = SplitModulePath(modulePath);
  // A folder in the name is ignored.
  const PathParts given = SplitModulePath(name);
  return own.folder + (given.baseName.empty() ? own.baseName : given.baseName) +
         (given.extension.empty() ? std::u16string(defaultExtension) : given.extension);
}

}  // namespace lrc
