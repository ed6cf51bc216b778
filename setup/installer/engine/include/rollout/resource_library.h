#pragma once

// The language resource library of the installer: a module carrying one language's string table
// and bitmaps under the program's own ids, with its .lrc file beside it. While it is loaded it
// comes before the program in the program's resource chain.
#include <string>

#include "platform/types.h"

namespace rollout {

class ResourceLibrary {
 public:
  ResourceLibrary() = default;
  ResourceLibrary(const ResourceLibrary&) = delete;
  ResourceLibrary& operator=(const ResourceLibrary&) = delete;
  ~ResourceLibrary() { Release(); }

  // Loads the library at `path` unless it is the one loaded (paths compared without case). A
  // library that cannot be loaded (an empty path among them) leaves none: the program's own
  // resources are used again.
  void Load(const std::u16string& path);
  // Opens the .lrc file beside the loaded library; false without one.
  bool OpenLrc() const;

  HMODULE Module() const { return module_; }
  const std::u16string& Path() const { return path_; }

 private:
  // Frees the library and closes the .lrc file that came with it, so none of its texts stay.
  void Release();

  HMODULE module_ = nullptr;
  std::u16string path_;
};

}  // namespace rollout
