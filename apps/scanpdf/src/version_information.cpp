/*
 * Reads the running program's version resource once and answers queries for its strings; separate
 * functions split paths into folder and file name. The constructor loads the block and its first
 * pair of language and code page, and Query fills that pair into a lookup path. An empty block
 * marks a failed load, and each query then returns nothing.
 */
#include "pagemill/version_information.h"

#include <cstdio>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/version_resource.h"

namespace pagemill {

CVersionInformation::CVersionInformation() {
  std::u16string program;
  if (GetModulePath(nullptr, program) != 0) return;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
  if (size == 0) return;
  block_.resize(size);
  void* value = nullptr;
  UINT length = 0;
  // The length is in bytes: one pair is two 16-bit words, hence at least 4.
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block_.data()) ||
      !VerQueryValueW(block_.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    block_.clear();  // dropped on failure
    return;
  }
  const auto* translation = static_cast<const WORD*>(value);
  language_ = translation[0];
  codePage_ = translation[1];
}

std::optional<std::u16string> CVersionInformation::Query(const std::string& format) const {
  if (block_.empty() || format.size() > 260) return std::nullopt;
  char path[300];
  // The format may use up to two unsigned conversions, language first: 0x0409 and 0x04B0 turn
  // %04X%04X into 040904B0.
  std::snprintf(path, sizeof path, format.c_str(), unsigned{language_}, unsigned{codePage_});
  void* value = nullptr;
  UINT length = 0;
  const std::u16string subBlock = platform::Utf8ToWide(path);
  // For strings the length counts the terminator, so 1 means an empty string and gives no value.
  if (!VerQueryValueW(block_.data(), subBlock.c_str(), &value, &length) || length <= 1) return std::nullopt;
  return std::u16string(static_cast<const char16_t*>(value));
}

HRESULT GetModulePath(HMODULE module, std::u16string& path) {
  const std::filesystem::path file = platform::ModulePath(module);
  if (file.empty()) return HRESULT_FROM_WIN32(GetLastError());
  path = platform::Utf8ToWide(file.string());
  return 0;
}

// /a/b.pdf gives /a, while an existing folder gives itself. A path that does not exist is split
// like a file's.
HRESULT GetFolderPart(const std::u16string& path, std::u16string& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(platform::WideToUtf8(path), error)) {
    folder = path;
    return 0;
  }
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return E_FAIL;
  folder = path.substr(0, slash);
  return 0;
}

// An existing folder succeeds with an empty name; /a/b.pdf gives b.pdf.
HRESULT GetFileNamePart(const std::u16string& path, std::u16string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(platform::WideToUtf8(path), error)) {
    name.clear();
    return 0;
  }
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return E_FAIL;
  name = path.substr(slash + 1);
  return 0;
}

}  // namespace pagemill
