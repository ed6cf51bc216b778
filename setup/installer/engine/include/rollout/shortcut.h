#pragma once

// Shortcuts in the user's special folders: shell links (".lnk") and Internet shortcuts (".url",
// ini text), and the queries that tell from an installed product's shortcut and folder lists how
// it was set up. Folders are named by their CSIDL numbers. A shortcut is written to a sibling and
// renamed over an old one, which is never deleted before the new one is complete.
#include <string>
#include <vector>

#include "platform/types.h"
#include "rollout/file_handler.h"

namespace rollout {

class CShortCut : public CFileHandler {
 public:
  CShortCut() = default;
  ~CShortCut() override = default;

  // Folder and base name are needed (E_FAIL); a missing extension becomes the default one.
  virtual HRESULT SetLinkPath(const std::u16string& path);
  // The special folder of the current user, then `name` in it (which may have subfolders); E_FAIL
  // for a folder the platform does not give.
  virtual HRESULT SetPathInFolder(int csidl, const std::u16string& name);
  virtual void Reset();
  // Without target, a link to this program; without working folder, the target's folder; without
  // icon file, the target.
  virtual HRESULT Save();
  // The shortcut of `name` in the special folder, written (removed) below each of `folders`
  // instead: `prefix` followed by folders[0] is the start of its path there. E_POINTER without a
  // name, E_INVALIDARG without folders.
  virtual HRESULT SaveInFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                                const std::vector<std::u16string>& folders);
  virtual HRESULT SaveInFolder(int csidl, const std::u16string& name);
  virtual HRESULT RemoveFromFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                                    const std::vector<std::u16string>& folders);
  virtual HRESULT RemoveInFolder(int csidl, const std::u16string& name);
  virtual bool Exists() const;

  std::u16string linkPath;
  std::u16string target;  // an Internet shortcut's URL
  int iconIndex = 0;      // negative: a resource identifier
  int showCommand = 1;    // normal window
  std::u16string description;
  std::u16string arguments;
  std::u16string workingDirectory;
  std::u16string iconFile;

 protected:
  HRESULT SetLinkPathWithExtension(const std::u16string& path, const std::u16string& extension);

 private:
  HRESULT InFolders(int csidl, const char16_t* name, const std::u16string& prefix,
                    const std::vector<std::u16string>& folders, bool save);
};

// An ini file with the section "InternetShortcut": "URL", then "WorkingDirectory", "IconFile" and
// "IconIndex" when given, "ShowCommand" when 0 or more (a new one has -1: none written).
class CInternetShortCut : public CShortCut {
 public:
  CInternetShortCut() { showCommand = -1; }
  ~CInternetShortCut() override = default;

  HRESULT SetLinkPath(const std::u16string& path) override;
  HRESULT Save() override;
  // The "URL" of the existing file; empty for a missing file or a URL over 32766 characters.
  virtual std::u16string GetURL() const;
};

// True when a folder of the list is the user's or all users' Startup folder (desktop folder),
// without case and one leading and trailing separator.
bool IsStartupFolderInList(const std::vector<std::u16string>& folders);
bool IsDesktopFolderInList(const std::vector<std::u16string>& folders);
// A link to `program` in the user's Startup folder (desktop), else in the all users' one.
bool HasStartupShortcutTo(const std::u16string& program);
bool HasDesktopShortcutTo(const std::u16string& program);
// A ".lnk" file directly in `folder` whose target is `program`.
bool FindShortcutToTarget(const std::u16string& program, const std::u16string& folder);
// Both exist and name the same file (links followed), without case.
bool IsSamePath(const std::u16string& a, const std::u16string& b);
// The subfolder of the Programs folder that the last entry below it names (Startup skipped).
std::u16string GetProgramSubfolderFromList(const std::vector<std::u16string>& folders);
// The first program (".exe" without case) of the list below `folder`, compared in lower case.
std::u16string FindExeInList(const std::vector<std::u16string>& files, const std::u16string& folder);
// The target of a shell link whose target exists; empty on any failure.
std::u16string GetLinkTarget(const CShortCut& shortcut);

}  // namespace rollout
