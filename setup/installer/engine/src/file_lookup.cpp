// The media lookups' folder walks: the first entry of a pattern, existence tests, the INF files
// below a package folder and a file searched by name.
#include <filesystem>
#include <string>
#include <system_error>

#include "path_text.h"
#include "platform/module.h"
#include "platform/setupapi.h"
#include "platform/text.h"
#include "rollout/file_manager.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// "*" any run, "?" one character; without case.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // On a mismatch the walk returns to the last star and lets it take one more character. "A*C"
  // against "ABCC" first matches the star with "B", finds a "C" left over, then retries with "BC"
  // and succeeds. Case is the caller's part: both texts must come in upper case.
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool HasProgramExtension(const std::u16string& name) {
  return name.size() >= 4 && platform::CompareNoCase(std::u16string_view(name).substr(name.size() - 4), u".exe") == 0;
}

bool IsProgramFile(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  const fs::perms perms = entry.status(error).permissions();
  // An execute bit for owner, group or others is enough.
  return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// A folder to enter in a walk: a real folder, never a link to one.
bool IsWalkableFolder(const fs::directory_entry& entry) {
  // A link to a parent folder would make the recursive walks endless.
  std::error_code error;
  return !entry.is_symlink(error) && entry.is_directory(error);
}

std::u16string WithSeparator(std::u16string folder) {
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

// The setup library's calls that the INF walk uses, loaded once by name.
struct SetupLibrary {
  SetupLibrary() : module(platform::Library::Load("SETUPAPI.DLL")) {
    module.Bind("SetupGetInfFileListW", list);
    module.Bind("SetupOpenInfFileW", open);
    module.Bind("SetupCloseInfFile", close);
  }
  // Loaded at the first use and kept for the life of the program. Users test the pointers before
  // calling.
  static const SetupLibrary& Get() {
    static const SetupLibrary library;
    return library;
  }
  platform::Library module;
  PFN_SetupGetInfFileListW list = nullptr;
  PFN_SetupOpenInfFileW open = nullptr;
  PFN_SetupCloseInfFile close = nullptr;
};

// The Windows 4 style INF names that the setup library lists in `folder`.
std::vector<std::u16string> ListInfNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  const SetupLibrary& setup = SetupLibrary::Get();
  DWORD size = 0;
  // The first call only asks for the size, the second fills the buffer.
  if (!setup.list || !setup.list(folder.c_str(), INF_STYLE_WIN4, nullptr, 0, &size) || size == 0) return names;
  std::u16string buffer(size, u'\0');
  if (!setup.list(folder.c_str(), INF_STYLE_WIN4, buffer.data(), size, nullptr)) return names;
  // The names stand one after another, each with its NUL, and an empty one ends the list: "a.inf",
  // "b.inf", "" gives two names.
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != 0;) {
    const std::size_t end = buffer.find(u'\0', at);
    names.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace

// A pattern ending in ".exe" loses the extension and matches executable files only: "setup*.exe"
// looks for "SETUP*". The result is a bare name, and the first in directory order, which is not
// sorted.
std::u16string FindFirstFileName(const std::u16string& folder, const std::u16string& pattern) {
  const bool programs = HasProgramExtension(pattern);
  const std::u16string wanted =
      platform::ToUpper(programs ? pattern.substr(0, pattern.size() - 4)
                                 : platform::Utf8ToWide(platform::MapModuleFileName(platform::WideToUtf8(pattern))));
  std::error_code error;
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    const std::u16string name = TextOf(it->path().filename());
    if (Matches(wanted, platform::ToUpper(name)) && (!programs || IsProgramFile(*it))) return name;
  }
  return {};
}

bool AssignIfFileExists(std::u16string& target, const std::u16string& path) {
  // Cleared before the test, so a failure leaves it empty; the target and the path must therefore
  // not be the same string.
  target.clear();
  std::error_code error;
  if (path.empty() || !fs::exists(PathOf(path), error)) return false;
  target = path;
  return true;
}

bool AssignIfDirectory(std::u16string& target, const std::u16string& path) {
  target.clear();
  std::error_code error;
  if (path.empty() || !fs::is_directory(PathOf(path), error)) return false;
  target = path;
  return true;
}

// Appends the INF files of every real subfolder, each followed by its own subfolders. Files lying
// directly in the starting folder are not collected, and an unreadable folder just adds nothing.
bool CollectInfFiles(const std::u16string& folder, std::vector<std::u16string>& infFiles) {
  std::error_code error;
  const std::u16string base = WithSeparator(folder);
  for (fs::directory_iterator it(PathOf(base), error), end; !error && it != end; it.increment(error)) {
    if (!IsWalkableFolder(*it)) continue;
    const std::u16string subfolder = base + TextOf(it->path().filename());
    for (const std::u16string& name : ListInfNames(subfolder)) infFiles.push_back(subfolder + u'/' + name);
    CollectInfFiles(subfolder, infFiles);
  }
  return true;
}

// Searches depth first, so a match inside an earlier subfolder wins over a later entry of this
// folder. An entry of any kind matches, a folder too.
std::u16string FindFileRecursive(const std::u16string& folder, const std::u16string& name) {
  const std::u16string wanted = platform::Utf8ToWide(platform::MapModuleFileName(platform::WideToUtf8(name)));
  const std::u16string base = WithSeparator(folder);
  std::error_code error;
  for (fs::directory_iterator it(PathOf(base), error), end; !error && it != end; it.increment(error)) {
    const std::u16string entry = TextOf(it->path().filename());
    if (platform::CompareNoCase(entry, wanted) == 0) return base + entry;
    if (!IsWalkableFolder(*it)) continue;
    // Passes the original name on, as each level maps it itself.
    std::u16string found = FindFileRecursive(base + entry, name);
    if (!found.empty()) return found;
  }
  return {};
}

// The first INF of the class below the package folder (see the header).
std::u16string CInstallerFileManager::FindInfFile(const std::u16string& key, const std::u16string& infClass,
                                                  const std::u16string& subfolder) {
  if (infClass.empty() || key.empty()) return {};
  const std::u16string package = FindPackageFolder(key);
  if (package.empty()) return {};
  std::vector<std::u16string> infFiles;
  CollectInfFiles(package, infFiles);
  const SetupLibrary& setup = SetupLibrary::Get();
  if (!setup.open || !setup.close) return {};
  const std::u16string inside = package + u'/' + subfolder + u'/';
  for (const std::u16string& path : infFiles) {
    // Opened only to test the class: the setup library refuses an INF of another one, and the
    // handle is closed at once.
    HINF inf = setup.open(path.c_str(), infClass.c_str(), INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_INF_HANDLE) continue;
    setup.close(inf);
    // With the subfolder "x64", a file at any depth below the package's "x64" folder qualifies,
    // compared with case.
    if (subfolder.empty() || path.find(inside) != std::u16string::npos) return path;
  }
  return {};
}

}  // namespace rollout
