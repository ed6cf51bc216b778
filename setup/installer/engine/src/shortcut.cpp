/*
 * Writes, deletes and finds shell links and Internet shortcuts, and answers questions about lists
 * of installed folders and files. A shortcut object is filled through its fields and a link path,
 * and Save then writes it to that path. Work on several folders goes through InFolders, which
 * swaps the link path for each folder and puts it back. Searches walk a folder, resolve each link
 * and compare the real paths. An empty string stands for a folder the platform cannot supply.
 */
#include "rollout/shortcut.h"

#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "path_text.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Paths are expected with forward slashes: FolderOf finds no folder in a path without one, and
// SetLinkPath then fails.
constexpr char16_t kSeparator = u'/';
constexpr const char16_t* kSection = u"InternetShortcut";
constexpr DWORD kLongestUrl = 32768;

// The folder's path; empty when the platform refuses it.
std::u16string SpecialFolder(platform::Folder folder) {
  // KnownFolder reports a refusal by throwing; turning that into an empty string lets callers
  // simply test for empty.
  try {
    return TextOf(platform::KnownFolder(folder));
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

// The same for a CSIDL number; empty for one the platform has no folder for.
std::u16string SpecialFolder(int csidl) {
  platform::Folder folder{};
  return platform::FolderFromCsidl(csidl, folder) ? SpecialFolder(folder) : std::u16string();
}

// One leading and one trailing separator off.
std::u16string Trimmed(std::u16string text) {
  if (!text.empty() && text.front() == kSeparator) text.erase(0, 1);
  // Emptiness is tested again because the text "/" has nothing left after the first step.
  if (!text.empty() && text.back() == kSeparator) text.pop_back();
  return text;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) { return platform::CompareNoCase(a, b) == 0; }

// The folder part of a path, ending in its separator.
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(kSeparator);
  // "/a/b.lnk" gives "/a/"; a path without a separator gives an empty string.
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

HRESULT ErrorResult(const std::error_code& error) {
  return HRESULT_FROM_WIN32(platform::ErrorFromErrno(error.value()));
}

HRESULT DeleteLink(const std::u16string& path) {
  std::error_code error;
  // When the file does not exist, remove returns false without setting an error, so a missing link
  // counts as deleted.
  if (!fs::remove(PathOf(path), error) && error) return ErrorResult(error);
  return S_OK;
}

bool InList(const std::vector<std::u16string>& folders, const std::u16string& a, const std::u16string& b) {
  for (const std::u16string& entry : folders) {
    const std::u16string folder = Trimmed(entry);
    // An unavailable folder arrives here as empty text and is skipped, since it would otherwise
    // match an empty list entry.
    if ((!a.empty() && EqualNoCase(folder, a)) || (!b.empty() && EqualNoCase(folder, b))) return true;
  }
  return false;
}

bool HasShortcutIn(const std::u16string& program, platform::Folder user, platform::Folder common) {
  for (const platform::Folder folder : {user, common}) {
    const std::u16string path = SpecialFolder(folder);
    if (!path.empty() && FindShortcutToTarget(program, path)) return true;
  }
  return false;
}

}  // namespace

HRESULT CShortCut::SetLinkPath(const std::u16string& path) { return SetLinkPathWithExtension(path, u".lnk"); }

HRESULT CShortCut::SetLinkPathWithExtension(const std::u16string& path, const std::u16string& extension) {
  // The extension is added only to a name without a dot: "/d/App" becomes "/d/App.lnk", while
  // "/d/App.url" stays as it is. A path without a folder, or a name such as ".lnk" with nothing
  // before its dot, fails and leaves linkPath unchanged.
  const std::u16string folder = FolderOf(path);
  const std::u16string file = path.substr(folder.size());
  const std::size_t dot = file.rfind(u'.');
  const std::u16string base = dot == std::u16string::npos ? file : file.substr(0, dot);
  if (folder.empty() || base.empty()) return E_FAIL;
  linkPath = folder + (dot == std::u16string::npos ? file + extension : file);
  return S_OK;
}

HRESULT CShortCut::SetPathInFolder(int csidl, const std::u16string& name) {
  const std::u16string folder = SpecialFolder(csidl);
  if (folder.empty()) return E_FAIL;
  return SetLinkPath(folder + kSeparator + name);
}

void CShortCut::Reset() {
  linkPath.clear();
  target.clear();
  iconIndex = 0;
  showCommand = 1;
  description.clear();
  arguments.clear();
  workingDirectory.clear();
  iconFile.clear();
}

HRESULT CShortCut::Save() {
  // Without a target the link leads to the running module. The defaults for target, working folder
  // and icon go straight to the link, so the fields themselves stay empty.
  std::u16string path = target.empty() ? TextOf(platform::ModulePath(nullptr)) : target;
  platform::ShellLink link;
  link.SetPath(path);
  link.SetWorkingDirectory(workingDirectory.empty() ? FolderOf(path) : workingDirectory);
  link.SetIconLocation(iconFile.empty() ? path : iconFile, iconIndex);
  link.SetShowCmd(showCommand);
  link.SetDescription(description);
  link.SetArguments(arguments);
  return link.Save(PathOf(linkPath));
}

HRESULT CShortCut::SaveInFolder(int csidl, const std::u16string& name) {
  const HRESULT result = SetPathInFolder(csidl, name);
  // Saving after a failed path change would write to whatever linkPath held before.
  return FAILED(result) ? result : Save();
}

HRESULT CShortCut::SaveInFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                                 const std::vector<std::u16string>& folders) {
  return InFolders(csidl, name, prefix, folders, true);
}

HRESULT CShortCut::RemoveFromFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                                     const std::vector<std::u16string>& folders) {
  return InFolders(csidl, name, prefix, folders, false);
}

HRESULT CShortCut::InFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                             const std::vector<std::u16string>& folders, bool save) {
  if (!name) return E_POINTER;
  if (folders.empty()) return E_INVALIDARG;
  HRESULT result = SetPathInFolder(csidl, name);
  if (FAILED(result)) return result;
  const std::u16string remembered = linkPath;
  const std::size_t start = prefix.size() + folders[0].size();
  // The link path is taken to begin with the prefix and the first folder; only their lengths are
  // used, no text is compared. With prefix "/p/", first folder "Menu" and path "/p/Menu/App.lnk",
  // start is 3 + 4 = 7 and the tail is "/App.lnk". A second folder "Desk" then gives
  // "/p/Desk/App.lnk".
  const std::u16string tail = start < remembered.size() ? remembered.substr(start) : std::u16string();
  // The first failure ends the loop, and links already written or deleted stay that way.
  for (std::size_t i = 0; i < folders.size() && SUCCEEDED(result); ++i) {
    linkPath = prefix + folders[i] + tail;
    result = save ? Save() : (Exists() ? DeleteLink(linkPath) : S_OK);
  }
  // The path is put back after a failure too. After a removal all fields are cleared, so the
  // object must be filled again before its next use.
  linkPath = remembered;
  if (!save) Reset();
  return result;
}

HRESULT CShortCut::RemoveInFolder(int csidl, const std::u16string& name) {
  HRESULT result = SetPathInFolder(csidl, name);
  if (FAILED(result)) return result;
  // A link that is not there counts as removed. The fields are cleared even if deleting fails, but
  // not when the folder was not found above.
  result = Exists() ? DeleteLink(linkPath) : S_OK;
  Reset();
  return result;
}

bool CShortCut::Exists() const {
  std::error_code error;
  // The error_code form keeps exists from throwing; a path that cannot be checked counts as
  // missing.
  return !linkPath.empty() && fs::exists(PathOf(linkPath), error);
}

HRESULT CInternetShortCut::SetLinkPath(const std::u16string& path) { return SetLinkPathWithExtension(path, u".url"); }

HRESULT CInternetShortCut::Save() {
  if (linkPath.empty()) return E_FAIL;
  // The keys go into a new sibling, which then replaces the old file whole.
  const fs::path path = PathOf(linkPath);
  fs::path sibling;
  // Being in the same folder keeps the later rename within one volume.
  if (!platform::GetTempFileName(path.parent_path(), "url", 0, sibling)) return E_FAIL;
  const std::u16string file = TextOf(sibling);
  auto write = [&](const char16_t* key, const std::u16string& value) {
    return WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str());
  };
  std::error_code error;
  // The URL is the only key that must succeed. Failures of the other keys are ignored, as the
  // shortcut still opens without them.
  if (!write(u"URL", target)) {
    fs::remove(sibling, error);
    return E_FAIL;
  }
  if (!workingDirectory.empty()) write(u"WorkingDirectory", workingDirectory);
  if (!iconFile.empty()) {
    write(u"IconFile", iconFile);
    write(u"IconIndex", platform::Utf8ToWide(std::to_string(iconIndex)));
  }
  // A negative show command leaves the key out; the value set by Reset is written.
  if (showCommand >= 0) write(u"ShowCommand", platform::Utf8ToWide(std::to_string(showCommand)));
  fs::rename(sibling, path, error);
  if (!error) return S_OK;
  // The old shortcut is still in place after a failed rename, so only the sibling has to go.
  fs::remove(sibling, error);
  return E_FAIL;
}

std::u16string CInternetShortCut::GetURL() const {
  if (!Exists()) return {};
  for (DWORD size = 256; size <= kLongestUrl; size *= 2) {
    std::u16string buffer(size, u'\0');
    const DWORD length = GetPrivateProfileStringW(kSection, u"URL", u"", buffer.data(), size, linkPath.c_str());
    // The call returns size - 1 when it had to cut the text, so that length means trying again
    // with twice the room. A URL of 255 characters fills the first buffer and is read again with
    // 512. Anything above 32766 characters gives an empty string.
    if (length < size - 1) return buffer.substr(0, length);
  }
  return {};
}

bool IsStartupFolderInList(const std::vector<std::u16string>& folders) {
  return InList(folders, Trimmed(SpecialFolder(platform::Folder::Startup)),
                Trimmed(SpecialFolder(platform::Folder::CommonStartup)));
}

bool IsDesktopFolderInList(const std::vector<std::u16string>& folders) {
  return InList(folders, Trimmed(SpecialFolder(platform::Folder::Desktop)),
                Trimmed(SpecialFolder(platform::Folder::CommonDesktop)));
}

bool HasStartupShortcutTo(const std::u16string& program) {
  return HasShortcutIn(program, platform::Folder::Startup, platform::Folder::CommonStartup);
}

bool HasDesktopShortcutTo(const std::u16string& program) {
  return HasShortcutIn(program, platform::Folder::Desktop, platform::Folder::CommonDesktop);
}

bool FindShortcutToTarget(const std::u16string& program, const std::u16string& folder) {
  if (program.empty() || folder.empty()) return false;
  std::error_code error;
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    const fs::path& entry = it->path();
    // A failed check skips just this entry, because the increment that follows sets the error
    // afresh. Subfolders are not searched.
    if (!it->is_regular_file(error) || !EqualNoCase(TextOf(entry.extension()), u".lnk")) continue;
    CShortCut shortcut;
    if (FAILED(shortcut.SetLinkPath(TextOf(entry)))) continue;
    const std::u16string target = GetLinkTarget(shortcut);
    if (!target.empty() && IsSamePath(target, program)) return true;
  }
  return false;
}

bool IsSamePath(const std::u16string& a, const std::u16string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code errorA, errorB;
  // canonical follows links and removes dot segments, so different spellings of one file match. It
  // fails for a file that does not exist, so such a path is not even the same as itself.
  const fs::path longA = fs::canonical(PathOf(a), errorA);
  const fs::path longB = fs::canonical(PathOf(b), errorB);
  return !errorA && !errorB && EqualNoCase(TextOf(longA), TextOf(longB));
}

std::u16string GetProgramSubfolderFromList(const std::vector<std::u16string>& folders) {
  const std::u16string programs[] = {Trimmed(SpecialFolder(platform::Folder::Programs)),
                                     Trimmed(SpecialFolder(platform::Folder::CommonPrograms))};
  const std::u16string startup = Trimmed(SpecialFolder(platform::Folder::Startup));
  const std::u16string commonStartup = Trimmed(SpecialFolder(platform::Folder::CommonStartup));
  std::u16string candidate;
  for (const std::u16string& entry : folders) {
    const std::u16string folder = Trimmed(entry);
    // The startup folder normally lies below Programs and would otherwise be taken for the
    // program's own subfolder.
    if (EqualNoCase(folder, startup) || EqualNoCase(folder, commonStartup)) continue;
    for (const std::u16string& base : programs)
      if (!base.empty() && folder.starts_with(base)) {
        // With "C:/Programs" as base, the entry "C:/Programs/Suite/" gives "Suite". The break
        // leaves only the inner loop, so a later matching entry replaces this one.
        candidate = Trimmed(folder.substr(base.size()));
        break;
      }
  }
  return candidate;
}

std::u16string FindExeInList(const std::vector<std::u16string>& files, const std::u16string& folder) {
  if (folder.empty()) return {};
  const std::u16string lowerFolder = platform::ToLower(folder);
  for (const std::u16string& file : files) {
    const std::u16string lower = platform::ToLower(file);
    // Lower case serves the comparison only; the first match is returned in its own spelling.
    // Files in deeper subfolders match as well.
    if (lower.starts_with(lowerFolder) && lower.ends_with(u".exe")) return file;
  }
  return {};
}

std::u16string GetLinkTarget(const CShortCut& shortcut) {
  if (!shortcut.Exists()) return {};
  platform::ShellLink link;
  if (FAILED(link.Load(PathOf(shortcut.linkPath))) || FAILED(link.Resolve())) return {};
  return link.Data().path;
}

}  // namespace rollout
