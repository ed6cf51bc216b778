// The media lookups of the installer's managers.
#include "rollout/file_manager.h"

#include <initializer_list>

#include "platform/module.h"
#include "platform/text.h"
#include "rollout/os_code.h"

namespace rollout {
namespace {

// The path of the elements joined by "/"; an empty element leaves an empty step ("a//b").
std::u16string Join(std::initializer_list<std::u16string> parts) {
  std::u16string path;
  bool first = true;
  for (const std::u16string& part : parts) {
    // The separator goes before each element but the first, so callers that need a closing slash
    // pass an empty last element: Join({u"a", u"b", u""}) gives "a/b/".
    if (!first) path += u'/';
    path += part;
    first = false;
  }
  return path;
}

// A Windows module name as the platform names its file.
std::u16string MediaName(const std::u16string& name) {
  return platform::Utf8ToWide(platform::MapModuleFileName(platform::WideToUtf8(name)));
}

bool Exists(const std::u16string& path) {
  std::u16string found;
  return AssignIfFileExists(found, path);
}

bool IsFolder(const std::u16string& path) {
  std::u16string found;
  return AssignIfDirectory(found, path);
}

const std::u16string kCommon = u"Common";

}  // namespace

CInstallerFileManager::CInstallerFileManager(const DeviceSelection& device, const LanguageSelection& language,
                                             const OSSelection& os, const CConfigFileHandler& vendor)
    : device_(device), language_(language), os_(os), vendor_(vendor) {}

// Only drops the four cached names; the getters work them out again on their next call. Without
// it, root names found under an earlier current directory would stay in use after a change of
// directory.
HRESULT CInstallerFileManager::Build() {
  osFolderName_.clear();
  cpuFolderName_.clear();
  packageRootName_.clear();
  manualRootName_.clear();
  return 0;
}

// The directory is read afresh on each call and never cached, so a change of the current directory
// redirects later lookups at once, while the root names already cached stay until Build().
std::u16string CInstallerFileManager::Media() const { return GetCurrentDirectoryPath(); }

// The empty name for an unknown index is what makes GetLicenseFile() stop early. The indices must
// stay in step with GetLicenseFileExtension().
std::u16string CInstallerFileManager::GetLicenseFileName(int index) {
  switch (index) {
    case 0:
      return u"license.rtf";
    case 1:
      return u"license.txt";
    default:
      return {};
  }
}

std::u16string CInstallerFileManager::GetLicenseFileExtension(int index) {
  switch (index) {
    case 0:
      return u".rtf";
    case 1:
      return u".txt";
    default:
      return {};
  }
}

std::u16string CInstallerFileManager::GetLicenseFile(int index) const {
  const std::u16string name = GetLicenseFileName(index);
  if (name.empty()) return {};
  // The device's own licence comes before the one shared by the language. There is no fallback
  // between formats: a caller that finds no file for index 0 has to ask for index 1 itself.
  for (const std::u16string& path :
       {Join({Media(), u"License", Language(), Device(), name}), Join({Media(), u"License", Language(), name})}) {
    if (Exists(path)) return path;
  }
  return {};
}

std::u16string CInstallerFileManager::GetReadmeFile() const {
  std::u16string folder = Join({Media(), u"Readme", Language(), Device(), u""});
  std::u16string name = FindFirstFileName(folder, u"Readme.*");
  // The folder is replaced together with the name, because the path is later built from both; they
  // must always come from the same search.
  if (name.empty()) {
    folder = Join({Media(), u"Readme", Language(), u""});
    name = FindFirstFileName(folder, u"Readme.*");
  }
  std::u16string path;
  return !name.empty() && AssignIfFileExists(path, folder + name) ? path : std::u16string();
}

// Looks in the language's folder alone; unlike the opening movie, the library has no fallback to
// Common.
std::u16string CInstallerFileManager::GetResourceLibraryPath() const {
  std::u16string path;
  AssignIfFileExists(path, Join({Media(), u"Resource", Language(), MediaName(GetResourceLibraryName())}));
  return path;
}

std::u16string CInstallerFileManager::GetOpeningMovie() const {
  // The language's own movie hides the one in Common.
  for (const std::u16string& folder : {Language(), kCommon}) {
    const std::u16string path = Join({Media(), u"Resource", folder, GetOpeningMovieName()});
    if (Exists(path)) return path;
  }
  return {};
}

// The result keeps its closing slash from the empty last element, so a file name can be appended
// directly.
std::u16string CInstallerFileManager::GetOpeningFolder() const {
  for (const std::u16string& folder : {Language(), kCommon}) {
    const std::u16string path = Join({Media(), u"Resource", folder, u"Opening", u""});
    if (IsFolder(path)) return path;
  }
  return {};
}

std::u16string CInstallerFileManager::FindUtilityFile(const std::u16string& name) {
  const std::u16string lang = Language(), device = Device(), os = GetOSFolderName(), cpu = GetCPUFolderName();
  const std::u16string& c = kCommon;
  // Tried from top to bottom, and the first hit wins. All the language's folders come before those
  // directly under Common, so a file in the plain language folder beats one in
  // Common/device/os/cpu. Within each half the device's folders come first, then the Common step,
  // then the shorter paths. A new row therefore changes which file is chosen when several exist.
  // An OS or CPU name that could not be resolved is empty and leaves an empty step in its rows.
  const std::initializer_list<std::u16string> candidates[] = {
      {lang, device, os, cpu},
      {lang, device, os},
      {lang, device, c},
      {lang, device},
      {lang, c, os, cpu},
      {lang, c, os},
      {lang, c, c},
      {lang, c},
      {lang, os, cpu},
      {lang, os},
      {lang, c, cpu},
      {lang, cpu},
      {lang},
      {c, device, os, cpu},
      {c, device, os},
      {c, device, c},
      {c, device},
      {c, c, os, cpu},
      {c, c, os},
      {c, c, c},
      {c, c},
      {c, os, cpu},
      {c, os},
      {c, cpu},
      {c},
  };
  const std::u16string file = MediaName(name);
  for (const auto& elements : candidates) {
    std::u16string folder = Join({Media(), u"Utility"});
    for (const std::u16string& element : elements) folder += u'/' + element;
    if (Exists(folder + u'/' + file)) return folder + u'/' + file;
    // A library's name matches without case, as on the media's own system.
    for (const auto& library :
         platform::FindModulesBySuffix(platform::WideToUtf8(folder), platform::WideToUtf8(name))) {
      // The name is returned as it is spelled on disk, not as it was asked for, because a
      // case-sensitive file system would not open the other spelling. Only a match of the whole
      // name counts.
      const std::u16string found = platform::Utf8ToWide(library.filename().string());
      if (platform::CompareNoCase(found, file) == 0) return folder + u'/' + found;
    }
  }
  return {};
}

// Resolved on first use and kept until Build(). An empty result is not remembered as such, so an
// OS without a folder is looked up again on each call. The reference points at the cache itself,
// so copy the value if it must outlast a Build().
const std::u16string& CInstallerFileManager::GetOSFolderName() {
  if (osFolderName_.empty()) {
    OSCode code;
    GetOSCode(code);
    // ResolveOSFolder() compares codes for equality, so the 64-bit flag is removed first. The same
    // rows then serve the 32-bit and 64-bit editions, which the CPU folder tells apart.
    osFolderName_ = ResolveOSFolder(OSFolderTable.data(), OSFolderTable.size(), code.code & ~kOSCode64Bit, os_);
  }
  return osFolderName_;
}

// Cached in the same way as the OS folder, but matched on the processor number, 1 to 3 in the
// table, instead of the OS code.
const std::u16string& CInstallerFileManager::GetCPUFolderName() {
  if (cpuFolderName_.empty()) {
    OSCode code;
    GetOSCode(code);
    cpuFolderName_ = ResolveOSFolder(CPUFolderTable.data(), CPUFolderTable.size(), code.processor, os_);
  }
  return cpuFolderName_;
}

const std::u16string& CInstallerFileManager::RootName(std::u16string& cache,
                                                      std::initializer_list<const char16_t*> names) const {
  if (cache.empty()) {
    // The first name is the default when none of the folders exists, so the cache is never left
    // empty and the search runs once. With only "Drivers" on the media the package root is
    // "Drivers"; with none of the three it is "Package". The list must hold at least one name.
    cache = *names.begin();
    for (const char16_t* name : names) {
      if (IsFolder(Join({Media(), name}))) {
        cache = name;
        break;
      }
    }
  }
  return cache;
}

const std::u16string& CInstallerFileManager::GetPackageRootName() {
  return RootName(packageRootName_, {u"Package", u"Drivers", u"Driver"});
}

const std::u16string& CInstallerFileManager::GetManualRootName() {
  return RootName(manualRootName_, {u"Manual", u"Manuals"});
}

// Returns a folder name, not a path. If the language is "EN" and the media has only "ENU", the
// paired code gives "ENU". When neither folder exists the language comes back unchanged, so a
// result is no proof that the folder is there.
std::u16string CInstallerFileManager::GetManualLanguageFolder(const std::u16string& folder) const {
  const std::u16string lang = Language();
  if (folder.empty()) return lang;
  const std::u16string base = folder.back() == u'/' ? folder : folder + u'/';
  if (IsFolder(base + lang)) return lang;
  const std::u16string paired = MapLanguageFolderCode(lang);
  return !paired.empty() && IsFolder(base + paired) ? paired : lang;
}

std::u16string CInstallerFileManager::GetManualFolder() {
  const std::u16string manuals = Join({Media(), GetManualRootName(), u""});
  std::u16string folder = manuals + GetManualLanguageFolder(manuals) + u'/';
  const std::u16string device = Device();
  // The device step is added only when its folder exists; otherwise the manuals shared by the
  // language are used. The language folder itself is not checked.
  if (IsFolder(folder + device)) folder += device + u'/';
  return folder;
}

std::u16string CInstallerFileManager::GetPdfViewerSetup() {
  const std::u16string manuals = Join({Media(), GetManualRootName(), u""});
  for (const std::u16string& language : {GetManualLanguageFolder(manuals), kCommon}) {
    const std::u16string folder = manuals + Join({language, u"Viewer", u"PDF", u""});
    if (!IsFolder(folder)) continue;
    const std::u16string name = FindFirstFileName(folder, u"*.exe");
    // The first viewer folder that exists decides. If it holds no program the result is empty, and
    // Common is not tried after it.
    return name.empty() ? std::u16string() : folder + name;
  }
  return {};
}

std::u16string CInstallerFileManager::FindPackageFolder(const std::u16string& key) {
  const std::u16string packages = Join({Media(), GetPackageRootName()});
  const std::u16string lang = Language(), device = Device();
  const std::initializer_list<std::u16string> candidates[] = {
      {lang, device}, {lang, kCommon}, {kCommon, device}, {kCommon, device, kCommon}};
  for (const auto& elements : candidates) {
    std::u16string path = packages;
    for (const std::u16string& element : elements) path += u'/' + element;
    // The key is part of the test, so a candidate without that subfolder is passed over and the
    // next one is tried. An empty key asks for the candidate folder itself.
    if (!key.empty()) path += u'/' + key;
    if (IsFolder(path)) return path;
  }
  return {};
}

std::u16string CInstallerFileManager::FindPackage(const std::u16string& fileName, const std::u16string& key) {
  if (fileName.empty()) return {};
  const std::u16string folder = FindPackageFolder(key);
  std::u16string path;
  // Only the folder chosen by FindPackageFolder() is searched. A file missing there is not looked
  // for in the later candidates, even if one of them holds it.
  return !folder.empty() && AssignIfFileExists(path, Join({folder, MediaName(fileName)})) ? path : std::u16string();
}

std::u16string CInstallerFileManager::GetOptionFolder(const std::u16string& key) {
  if (key.empty()) return {};
  const std::u16string lang = Language(), device = Device();
  const std::initializer_list<std::u16string> candidates[] = {
      {lang, device, key}, {lang, key}, {kCommon, device, key}, {kCommon, key}};
  for (const auto& elements : candidates) {
    std::u16string base = Join({Media(), u"Option"});
    for (const std::u16string& element : elements) base += u'/' + element;
    base += u'/';
    // The first base folder that exists is final. The OS and CPU steps below only refine it and
    // never lead back to another candidate.
    if (!IsFolder(base)) continue;
    const std::u16string os = GetOSFolderName(), cpu = GetCPUFolderName();
    // The most exact folder comes first, and CPU alone goes before OS alone: with both "X64/" and
    // "XP/" present, "X64/" is returned.
    for (const std::u16string& refined : {Join({os, cpu, u""}), Join({cpu, u""}), Join({os, u""})}) {
      if (IsFolder(base + refined)) return base + refined;
    }
    return base;
  }
  return {};
}

std::u16string CInstallerFileManager::GetSearchProgramName() const { return Prefix() + u"fhawk.exe"; }
std::u16string CInstallerFileManager::GetCommandLibraryName() const { return Prefix() + u"xwire.dll"; }
std::u16string CInstallerFileManager::GetCodecLibraryName() const { return Prefix() + u"codec.dll"; }
std::u16string CInstallerFileManager::GetSecurityPrintLibraryName() const { return Prefix() + u"ptool.dll"; }
std::u16string CInstallerFileManager::GetAuthenticationLibraryName() const { return Prefix() + u"ugate.dll"; }
std::u16string CInstallerFileManager::GetDeviceSearchLibraryName() const { return Prefix() + u"fhawk.dll"; }
std::u16string CInstallerFileManager::GetCommonResourceName() const { return Prefix() + u"shres.dll"; }
std::u16string CInstallerFileManager::GetResourceLibraryName() { return u"resource.dll"; }
std::u16string CInstallerFileManager::GetOpeningMovieName() { return u"opening.avi"; }
std::u16string CInstallerFileManager::GetMonitorProgramName() { return u"Watchpost.exe"; }

std::u16string CInstallerFileManager::GetMsiEngineSetupName() {
  OSCode code;
  GetOSCode(code);
  // Bit 0x100 marks the Windows 95, 98 and ME codes in OSFolderTable: 98 is 0x104 and takes the
  // ANSI engine, while XP is 0x208 and takes the Unicode one.
  return (code.code & 0x100) ? u"instmsia.exe" : u"instmsiw.exe";
}

}  // namespace rollout
