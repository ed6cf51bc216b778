/*
 * Loads the codec, transfer, search and still-image libraries at run time and binds the functions
 * the program calls. CAutoLibrary finds and loads a file from the program folder; each derived
 * Bind loads its library first and then looks up the functions in it. Each derived Free clears its
 * pointers or table before the library goes, so callers can test them for null. Libraries holds
 * the one set the program shares.
 */
#include "pagemill/libraries.h"

#include "elf_exports.h"
#include "pagemill/os_version.h"
#include "platform/error.h"

namespace pagemill {

std::filesystem::path ProgramFolder() { return platform::ModulePath(nullptr).parent_path(); }

// Appends to the list without clearing it. Finding nothing is still success, so callers look at
// the list.
HRESULT FindLibraryBySuffix(std::string_view suffix, std::vector<std::string>& list) {
  if (suffix.empty()) return E_INVALIDARG;
  for (const std::filesystem::path& file : platform::FindModulesBySuffix(ProgramFolder(), suffix))
    list.push_back(file.filename().string());
  return 0;
}

std::string FindFirstLibraryBySuffix(std::string_view suffix) {
  std::vector<std::string> list;
  FindLibraryBySuffix(suffix, list);
  return list.empty() ? std::string() : list.front();
}

HRESULT CAutoLibrary::Load(const std::string& path) {
  Free();
  // Recorded before loading and left alone by Free, so LibraryFileName can still name a library
  // that failed to load. path_ is set only on success.
  attempted_ = path;
  library_ = platform::Library::LoadFrom(ProgramFolder(), path);
  if (!library_) return HRESULT_FROM_WIN32(GetLastError());
  path_ = path;
  return 0;
}

void CAutoLibrary::Free() {
  library_.Free();
  path_.clear();
}

// Tries the first file with the suffix, then the default name: "pdfcodec.dll" leads to
// "tavpdfcodec.dll". When both fail, the error and the attempted name are those of the default.
HRESULT CAutoLibrary::LoadBySuffix(std::string_view suffix) {
  Free();
  const std::string first = FindFirstLibraryBySuffix(suffix);
  if (!first.empty() && Load(first) == 0) return 0;
  return Load("tav" + std::string(suffix));
}

HRESULT CPDFCodecLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("pdfcodec.dll"); result != 0) return result;
  return Require("PDF_Encode", PDF_Encode);
}

// The function lives in the library, so a pointer kept past the unload would lead into unmapped
// memory.
void CPDFCodecLibrary::Free() {
  PDF_Encode = nullptr;
  CAutoLibrary::Free();
}

HRESULT CTiffCodecLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("tiffcodec.dll"); result != 0) return result;
  return Require("MultiTiffEncode", MultiTiffEncode);
}

void CTiffCodecLibrary::Free() {
  MultiTiffEncode = nullptr;
  CAutoLibrary::Free();
}

// The library exports one function that fills a table with the others. Zero from it means failure,
// and Free then clears whatever it had written.
HRESULT CHttpXMLLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("xwire.dll"); result != 0) return result;
  PFN_GetHTTPXML getHttpXml = nullptr;
  if (const HRESULT result = Require("GetHTTPXML", getHttpXml); result != 0) return result;
  // The table's own size: its slots are pointers, 448 bytes on these builds.
  if (getHttpXml(&table, sizeof table) == 0) {
    Free();
    return E_FAIL;
  }
  return 0;
}

void CHttpXMLLibrary::Free() {
  table = {};
  CAutoLibrary::Free();
}

HRESULT CSearchAgentLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("fhawk.dll"); result != 0) return result;
  if (const HRESULT result = Require("FHAGetDetectedMFPAddrW", FHAGetDetectedMFPAddrW); result != 0) return result;
  if (const HRESULT result = Require("FHAFreeMFPAddrW", FHAFreeMFPAddrW); result != 0) return result;
  // The result is ignored on purpose: this export is optional, and SearchDevices uses the plain
  // function when the pointer is null.
  library_.Bind("FHAGetDetectedMFPAddrSpecifyPortW", FHAGetDetectedMFPAddrSpecifyPortW);
  return 0;
}

void CSearchAgentLibrary::Free() {
  FHAGetDetectedMFPAddrW = nullptr;
  FHAFreeMFPAddrW = nullptr;
  FHAGetDetectedMFPAddrSpecifyPortW = nullptr;
  CAutoLibrary::Free();
}

HRESULT CStidllLibrary::Bind() {
  if (const HRESULT result = Load("sti.dll"); result != 0) return result;
  return Require("StiCreateInstanceW", StiCreateInstanceW);
}

void CStidllLibrary::Free() {
  StiCreateInstanceW = nullptr;
  CAutoLibrary::Free();
}

// Codes 0x610 and 0xE10 both reduce to 0x610 and return success without binding.
// StiCreateInstanceW is then still null in a fresh library object, and FindUsbScanner returns at
// once.
HRESULT BindStillImageUnlessServer(CStidllLibrary& library) {
  // A server edition of NT 6 or later, with or without the 64-bit host bit.
  constexpr DWORD kServerNt6 = 0x610, kHost64 = 0x800;
  OsVersionInfo version;
  GetOsVersionCode(version);
  if ((version.code & ~kHost64) == kServerNt6) return 0;
  return library.Bind();
}

// Other codecs share the suffix "codec.dll", so a candidate is taken only if it exports all three
// names. They are read from the file itself, so a wrong candidate is not loaded. The default name
// comes last, and its functions are checked by binding them.
HRESULT CCommonCodecLibrary::Bind() {
  Free();
  static constexpr const char* kRequired[] = {"QelXMLEncode", "QelXMLDecode", "QelCodecFree"};
  const auto exportsAll = [](const std::set<std::string>& exports) {
    for (const char* name : kRequired)
      if (!exports.contains(name)) return false;
    return true;
  };
  for (const std::filesystem::path& file : platform::FindModulesBySuffix(ProgramFolder(), "codec.dll"))
    if (exportsAll(ElfExportsOfFile(file.string())) && Load(file.filename().string()) == 0) return 0;
  if (const HRESULT result = Load("tavcodec.dll"); result != 0) return result;
  for (const char* name : kRequired)
    if (library_.Bind<void (*)()>(name) == nullptr) {
      // Taken before Free, which could change the last error.
      const HRESULT result = HRESULT_FROM_WIN32(GetLastError());
      Free();
      return result;
    }
  return 0;
}

// Falls back to the attempted name when nothing is loaded, and drops the folder: "a/b.dll" gives
// "b.dll".
std::string LibraryFileName(const CAutoLibrary& library) {
  const std::string& path = library.Path().empty() ? library.Attempted() : library.Path();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

PagemillLibraries& Libraries() {
  static PagemillLibraries libraries;
  return libraries;
}

}  // namespace pagemill
