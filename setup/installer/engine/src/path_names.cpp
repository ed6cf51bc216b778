/*
 * Splits and tests paths held as UTF-16 texts with '/' as separator, and looks up files and shell
 * folders. The splitting functions work on the text alone and answer with an empty text when a
 * part is absent or longer than 255 characters.
 */
#include "rollout/path_names.h"

#include <unistd.h>

#include <filesystem>

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace rollout {
namespace {

constexpr std::size_t kMaxName = 255;
constexpr char16_t kSeparator = u'/';

std::filesystem::path Native(const std::u16string& path) { return platform::WideToUtf8(path); }

std::u16string FileName(const std::u16string& path) {
  const std::size_t slash = path.rfind(kSeparator);
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The writable flag is cleared before anything else, so it is also false for an empty path or a
// missing file.
bool FileExists(const std::u16string& path, bool* writable) {
  if (writable) *writable = false;
  if (path.empty()) return false;
  std::error_code error;
  if (!std::filesystem::exists(Native(path), error)) return false;
  if (writable) *writable = ::access(Native(path).c_str(), W_OK) == 0;
  return true;
}

std::u16string GetModuleFilePath() { return platform::Utf8ToWide(platform::ModulePath(nullptr).string()); }

// Keeps the final separator, so a file name can be appended directly: "/a/b/c.msi" gives "/a/b/".
std::u16string GetDriveAndFolder(const std::u16string& path) {
  const std::size_t slash = path.rfind(kSeparator);
  if (slash == std::u16string::npos || slash + 1 > kMaxName) return {};
  return path.substr(0, slash + 1);
}

std::u16string GetFileBaseName(const std::u16string& path) {
  std::u16string name = FileName(path);
  // Only the last extension goes, so "setup.tar.gz" becomes "setup.tar". A name whose only dot
  // comes first becomes empty.
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name.size() > kMaxName ? std::u16string() : name;
}

std::u16string GetDriveOfPath(const std::u16string&) { return {}; }

// Removes at most one '/' from each end, so "//a/" becomes "/a". The second test for empty covers
// a text that was a single separator.
std::u16string TrimOuterBackslashes(const std::u16string& text) {
  std::u16string trimmed = text;
  if (!trimmed.empty() && trimmed.front() == kSeparator) trimmed.erase(0, 1);
  if (!trimmed.empty() && trimmed.back() == kSeparator) trimmed.pop_back();
  return trimmed;
}

// "/media/drivers/setup.exe" is cut to "media/drivers" and gives "drivers". A folder directly
// under the root has no separator left after the trim and gives an empty text.
std::u16string GetInnermostFolderName(const std::u16string& path) {
  const std::u16string folder = TrimOuterBackslashes(GetDriveAndFolder(path));
  const std::size_t slash = folder.rfind(kSeparator);
  return slash == std::u16string::npos ? std::u16string() : TrimOuterBackslashes(folder.substr(slash + 1));
}

std::u16string GetShellFolderPath(int csidl) {
  platform::Folder folder;
  if (!platform::FolderFromCsidl(csidl, folder)) return {};
  // A file system error while the folder is looked up becomes an empty text, the same answer as
  // for an unknown csidl.
  try {
    return platform::Utf8ToWide(platform::KnownFolder(folder).string());
  } catch (const std::filesystem::filesystem_error&) {
    return {};
  }
}

bool HasInvalidFileNameChar(const std::u16string& name) {
  return name.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos;
}

// Unlike the file name test this one lets '/' through, as it separates folders here; a backslash
// is refused by both.
bool HasInvalidPathChar(const std::u16string& path) {
  return path.find_first_of(u"\\:*?\"<>|") != std::u16string::npos;
}

}  // namespace rollout
