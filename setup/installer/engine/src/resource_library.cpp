/*
 * Holds one resource library at a time and keeps the .lrc reader pointed at it. Loading the path
 * already held does nothing; another path releases the old library first, and a failed load leaves
 * none.
 */
#include "rollout/resource_library.h"

#include "lrc/lrc_reader.h"
#include "platform/module.h"
#include "platform/text.h"

namespace rollout {

void ResourceLibrary::Load(const std::u16string& path) {
  if (module_ && platform::CompareNoCase(path_, path) == 0) return;
  Release();
  if (path.empty()) return;
  module_ = platform::LoadLibraryFrom(platform::CurrentModulePath().parent_path(), path);
  if (!module_) return;
  path_ = path;
  CLrcReader::SetResourceModule(module_);
}

bool ResourceLibrary::OpenLrc() const { return module_ && CLrcReader::Open(module_); }

void ResourceLibrary::Release() {
  if (!module_) {
    path_.clear();
    return;
  }
  // The reader must let go of the module before it is freed, or it would keep a dead handle.
  CLrcReader::SetResourceModule(nullptr);
  CLrcReader::Close();
  platform::FreeLibrary(module_);
  module_ = nullptr;
  path_.clear();
}

}  // namespace rollout
