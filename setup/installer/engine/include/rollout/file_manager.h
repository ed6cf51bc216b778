#pragma once

// Where things lie: on the installer media (licence texts, read-me files, the language resource
// library, the opening movie and animation, utility files, packages, option installers, manuals,
// the PDF reader setup) and in the system (the folder into which a few suite files are copied).
// Every lookup goes from the most specific folder (language, model, OS, processor) to the shared
// "Common" ones and answers a full path, or an empty text when nothing fits.
//
// Names on the medium are the platform's: a Windows module name is looked up as the platform maps
// it ("tavfhawk.dll" is tavfhawk.so, "Watchpost.exe" is Watchpost), and a pattern that names
// programs ("*.exe") matches executable files named as the platform names programs. Patterns and
// searched names match without case; paths are taken as written.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"
#include "rollout/config_file_handler.h"
#include "rollout/file_handler.h"
#include "rollout/selections.h"

namespace rollout {

// One alias of an OS or processor code; no alias matches any [OS] key.
struct FolderAlias {
  DWORD code;
  const char16_t* alias;
};

struct LanguageCodePair {
  const char16_t* twoLetter;
  const char16_t* threeLetter;
};

extern const std::array<FolderAlias, 42> OSFolderTable;
extern const std::array<FolderAlias, 5> CPUFolderTable;
extern const std::array<LanguageCodePair, 34> LanguageCodePairs;

class CInstallerFileManager : public CFileHandler {
 public:
  CInstallerFileManager(const DeviceSelection& device, const LanguageSelection& language, const OSSelection& os,
                        const CConfigFileHandler& vendor);
  ~CInstallerFileManager() override = default;

  // Empties the cached folder names so that the next lookup reads the media afresh; 0.
  virtual HRESULT Build();

  std::u16string GetLicenseFile(int index) const;
  static std::u16string GetLicenseFileExtension(int index);
  std::u16string GetReadmeFile() const;
  std::u16string GetResourceLibraryPath() const;
  std::u16string GetOpeningMovie() const;
  std::u16string GetOpeningFolder() const;
  std::u16string FindUtilityFile(const std::u16string& name);
  std::u16string GetManualFolder();
  std::u16string GetPdfViewerSetup();
  std::u16string FindPackageFolder(const std::u16string& key);
  std::u16string FindPackage(const std::u16string& fileName, const std::u16string& key);
  std::u16string GetOptionFolder(const std::u16string& key);
  // The first INF of class `infClass` in the subfolders of the key's package folder; with
  // `subfolder`, only one that lies in a folder of that name below it.
  std::u16string FindInfFile(const std::u16string& key, const std::u16string& infClass,
                             const std::u16string& subfolder = {});

  const std::u16string& GetOSFolderName();
  const std::u16string& GetCPUFolderName();
  const std::u16string& GetPackageRootName();
  const std::u16string& GetManualRootName();
  // The language folder to use inside `folder`: the language's own code, else its paired code when
  // only that folder exists.
  std::u16string GetManualLanguageFolder(const std::u16string& folder) const;

  // The suite file names, as Windows names them ({prefix} read at every call).
  std::u16string GetSearchProgramName() const;
  std::u16string GetCommandLibraryName() const;
  std::u16string GetCodecLibraryName() const;
  std::u16string GetSecurityPrintLibraryName() const;
  std::u16string GetAuthenticationLibraryName() const;
  std::u16string GetDeviceSearchLibraryName() const;
  std::u16string GetCommonResourceName() const;
  static std::u16string GetResourceLibraryName();
  static std::u16string GetOpeningMovieName();
  static std::u16string GetMonitorProgramName();
  static std::u16string GetMsiEngineSetupName();
  static std::u16string GetLicenseFileName(int index);

  // Copies into the system folder; each file is still tried when an earlier one failed. The codec
  // library goes with its settings file beside it.
  bool CopySearchProgram();
  bool CopyCommandLibraries();
  // `target` receives the system folder's path of the common resource library when the media has
  // it (else empty); true when the system folder is known.
  bool CopyCommonResource(std::u16string& target);

 protected:
  std::u16string Media() const;
  std::u16string Language() const { return language_.GetCode(); }
  std::u16string Device() const { return device_.GetSelectedFolder(); }
  std::u16string Prefix() const { return GetFilePrefix(vendor_); }

 private:
  bool CopyUtilitiesToSystem(const std::vector<std::u16string>& names);
  const std::u16string& RootName(std::u16string& cache, std::initializer_list<const char16_t*> names) const;

  const DeviceSelection& device_;
  const LanguageSelection& language_;
  const OSSelection& os_;
  const CConfigFileHandler& vendor_;
  std::u16string osFolderName_;
  std::u16string cpuFolderName_;
  std::u16string packageRootName_;
  std::u16string manualRootName_;
};

// The value of the [OS] line that the last row of `code` matches (its alias, without case).
std::u16string ResolveOSFolder(const FolderAlias* table, std::size_t rows, DWORD code, const OSSelection& os);
// The other code of the language pair that `code` belongs to (without case); empty when none.
std::u16string MapLanguageFolderCode(const std::u16string& code);
// The name of the first entry of `folder` that `pattern` ("*" and "?") matches; empty when none.
std::u16string FindFirstFileName(const std::u16string& folder, const std::u16string& pattern);
// `target` emptied, then set to `path` when that exists (as anything; as a folder).
bool AssignIfFileExists(std::u16string& target, const std::u16string& path);
bool AssignIfDirectory(std::u16string& target, const std::u16string& path);
// Adds the Windows 4 style INFs of every folder below `folder` (not of `folder` itself), each
// folder's before those of its subfolders; linked folders are not entered. True.
bool CollectInfFiles(const std::u16string& folder, std::vector<std::u16string>& infFiles);
// The first path below `folder` whose name is `name` (without case); linked folders are not entered.
std::u16string FindFileRecursive(const std::u16string& folder, const std::u16string& name);
// The system folder; there is no separate 32-bit one.
std::u16string GetSystemFolder();
std::u16string GetSystemFolder32();
// Copies `source` over `target` unless the target is as new; true when the target then holds the
// source's content or a newer one. A read-only target is not replaced. The copy is written to a
// sibling and renamed over, so a program that has the old file mapped keeps it; the target takes
// the source's last-write time. There is no file system redirection: `noRedirection` changes
// nothing.
bool CopyFileIfNewer(const std::u16string& source, const std::u16string& target, bool noRedirection);

}  // namespace rollout
