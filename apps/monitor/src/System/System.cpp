/*
 * Resolves the user's special folders to paths and opens files and web pages with the desktop's
 * default program. The folder getters end in FolderText(), which checks that the folder exists and
 * adds the separator, so a caller can append a file name directly. The open functions lead to
 * ShellExecuteOpen(), which converts the text to UTF-8 and passes the personal folder along as the
 * working folder.
 */
#include "System/System.h"

#include <filesystem>
#include <system_error>

#include "System/SystemError.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace Watchpost::System {
namespace {

// A folder as the shell hands it out: its path and one trailing separator. A folder that cannot
// be had sets the last error and throws.
std::u16string FolderText(platform::Folder folder) {
  const fs::path path = platform::KnownFolder(folder);
  std::error_code ec;
  // The error_code form turns a file system error into plain false, so an unreadable folder is
  // reported as SystemError like a missing one.
  if (!fs::is_directory(path, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  // Joining an empty name adds a separator only where none is there yet: /tmp and /tmp/ both give
  // /tmp/.
  return platform::Utf8ToWide((path / "").string());
}

}  // namespace

void CSIDLToPath(int csidl, std::u16string& path) {
  platform::Folder folder;
  if (!platform::FolderFromCsidl(csidl, folder)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  path = FolderText(folder);
}

std::u16string GetLocalAppDataDir() {
  std::u16string path;
  CSIDLToPath(CSIDL_LOCAL_APPDATA, path);
  return path;
}

std::u16string GetPersonalDir() {
  std::u16string path;
  CSIDLToPath(CSIDL_PERSONAL, path);
  return path;
}

std::u16string GetTempDir() { return FolderText(platform::Folder::Temp); }

platform::Process ShellExecuteOpen(const std::u16string& fileOrUrl) {
  return platform::OpenWithDefaultProgram(platform::WideToUtf8(fileOrUrl), platform::WideToUtf8(GetPersonalDir()));
}

void OpenURL(const std::u16string& url) { ShellExecuteOpen(url); }

void OpenURLWithQueryText(const std::string& queryText, const std::u16string& baseUrl) {
  if (queryText.empty()) {
    OpenURL(baseUrl);
    return;
  }
  OpenURL(baseUrl + u"?" + platform::AnsiToWide(queryText));
}

}  // namespace Watchpost::System
