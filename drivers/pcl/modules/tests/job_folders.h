#pragma once

// The job folders the layout route makes under the platform's temporary folder: one while a
// booklet or reverse-order job runs, none once it ended or was dropped.
#include <cstddef>
#include <filesystem>

#include "platform/paths.h"

namespace pclmodule_testing {

inline std::size_t JobFolders() {
  const auto temp = platform::KnownFolder(platform::Folder::Temp);
  std::size_t count = 0;
  if (std::filesystem::exists(temp))
    for (const auto& entry : std::filesystem::directory_iterator(temp))
      count += entry.is_directory() && entry.path().filename().string().starts_with("WBL");
  return count;
}

}  // namespace pclmodule_testing
