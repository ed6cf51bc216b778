#pragma once

// The program's version resource (platform/version_resource.h) and the path helpers that go with
// the run-time libraries.
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace pagemill {

class CVersionInformation {
 public:
  // Reads the block of the program file; none when it has no resource.
  CVersionInformation();
  // `format` (at most 260 characters) with the language and code page filled in as two numbers,
  // as in "\StringFileInfo\%04X%04X\FileVersion"; none without a block, a value or when empty.
  std::optional<std::u16string> Query(const std::string& format) const;

 private:
  std::vector<BYTE> block_;
  WORD language_ = 0;
  WORD codePage_ = 0;
};

// The module's full path (null: the program); E_OUTOFMEMORY-style failures as HRESULTs.
HRESULT GetModulePath(HMODULE module, std::u16string& path);
// The folder part of a path: the text before its last "/"; E_FAIL without one.
HRESULT GetFolderPart(const std::u16string& path, std::u16string& folder);
// The file name part: the text after the last "/"; E_FAIL without one.
HRESULT GetFileNamePart(const std::u16string& path, std::u16string& name);

}  // namespace pagemill
