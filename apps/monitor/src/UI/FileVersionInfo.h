#pragma once

// The version resource of a module file (platform/version_resource.h): the whole block, read
// once, and its string values. Every failure throws Watchpost::SystemError with the Windows error.
#include <string>
#include <vector>

#include "platform/types.h"

namespace Watchpost {

class FileVersionInfo {
 public:
  // A copy of the block from which string values are read.
  class StringFileInfo {
   public:
    explicit StringFileInfo(std::vector<BYTE> block) : block_(std::move(block)) {}
    // The string value at `subBlock` ("\StringFileInfo\040904b0\FileVersion"); SystemError
    // (ERROR_RESOURCE_TYPE_NOT_FOUND) when the block has none.
    std::u16string GetValue(const std::u16string& subBlock) const;

   private:
    std::vector<BYTE> block_;
  };

  // Reads the block of the module at `modulePath`; SystemError when it has none.
  explicit FileVersionInfo(const std::u16string& modulePath);

  StringFileInfo GetStringFileInfo() const { return StringFileInfo(block_); }
  // The values of the block 040904b0 (U.S. English, UTF-16).
  std::u16string GetFileVersion() const;
  std::u16string GetLegalCopyright() const;

 private:
  std::vector<BYTE> block_;
};

}  // namespace Watchpost
