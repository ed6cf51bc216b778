#pragma once

// Shell links (".lnk") in the published Shell Link Binary File Format, so any reader of that
// format reads them: a header, the target in a LinkInfo block (local base path, ANSI and UTF-16),
// the description, working folder, arguments and icon file as UTF-16 strings, no extra data. A link
// is written to a sibling and renamed over the old one. No short names: a path's short form is the
// path as written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

// What a link file holds of the shell link object's values.
struct ShellLinkData {
  std::u16string path;  // the target
  std::u16string workingDirectory;
  std::u16string description;
  std::u16string arguments;
  std::u16string iconFile;
  int iconIndex = 0;
  int showCommand = 1;  // SW_SHOWNORMAL
};

// The file's bytes, and the reading of them: false for bytes that are not a shell link (wrong
// header or class, a block or string past the end, a file over kMaxShellLinkSize).
inline constexpr std::size_t kMaxShellLinkSize = 1u << 20;
PLATFORM_API std::string SerializeShellLink(const ShellLinkData& link);
PLATFORM_API bool ParseShellLink(std::string_view bytes, ShellLinkData& link);

// The calls of the shell link object and its persist-file interface, on one link.
class PLATFORM_API ShellLink {
 public:
  HRESULT SetPath(std::u16string_view path);
  HRESULT SetWorkingDirectory(std::u16string_view folder);
  HRESULT SetIconLocation(std::u16string_view file, int index);
  HRESULT SetShowCmd(int showCommand);
  HRESULT SetDescription(std::u16string_view text);
  HRESULT SetArguments(std::u16string_view text);

  // Writes the link to `path` (a sibling renamed over); the system error as an HRESULT on failure.
  HRESULT Save(const std::filesystem::path& path);
  // Reads a link file; a missing file is the system error, malformed bytes E_FAIL.
  HRESULT Load(const std::filesystem::path& path);
  // Without user interface: S_OK when the target exists, else the "file not found" error; the link
  // is not changed (no search for a moved target).
  HRESULT Resolve() const;

  const ShellLinkData& Data() const { return data_; }

 private:
  ShellLinkData data_;
};

}  // namespace platform
