// Windows Installer's queries on the media's packages and the installed products.
#include "rollout/msi_library.h"

#include <cstdlib>
#include <cstring>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "rollout/file_manager.h"

namespace rollout {
namespace {

constexpr std::size_t kVersionChars = 63;
constexpr DWORD kRecordChars = 256;
constexpr DWORD kUninstallValueBytes = 256;
constexpr char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr std::array<std::uint32_t, 4> kRecentEngine = {2, 0, 2600, 0};

// A component installed on this computer.
constexpr INSTALLSTATE kLocal = INSTALLSTATE_LOCAL;

// Reads a text value under HKEY_LOCAL_MACHINE. The view adds a WOW64 flag to the access rights,
// and 0 keeps the process's own view. A missing key or value, a type other than the two text
// types, or a value larger than 256 bytes gives an empty text. Variables in a REG_EXPAND_SZ value
// stay unexpanded.
std::u16string RegistryValue(const std::u16string& subkey, const std::u16string& name, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | view, &key) != 0) return {};
  // The buffer has 129 characters, but the query may fill only 256 bytes, which is 128 of them. A
  // value stored without its terminator therefore still ends in a zero.
  char16_t buffer[kUninstallValueBytes / 2 + 1] = {};
  DWORD type = 0, bytes = kUninstallValueBytes;
  const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (status != 0 || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  return std::u16string(buffer, platform::WideLength(buffer));
}

// A text asked of Windows Installer into 256 characters, and again into a buffer one longer than
// the length it reports when that is too small; empty on failure.
template <class Call>
std::u16string ReadText(Call call) {
  std::u16string text(kRecordChars, u'\0');
  DWORD length = kRecordChars;
  UINT status = call(text.data(), &length);
  // The reported length excludes the terminator, which the size passed to the second call must
  // include: a text of 300 characters is asked for again with 301.
  if (status == ERROR_MORE_DATA) {
    text.assign(length + 1, u'\0');
    ++length;
    status = call(text.data(), &length);
  }
  if (status != ERROR_SUCCESS) return {};
  // Drops the unused rest of the buffer, so that comparisons such as the property name test see
  // only the text itself.
  text.resize(platform::WideLength(text.c_str()));
  return text;
}

}  // namespace

// Splits a dotted version into four numbers: "5.1.2600" gives {5, 1, 2600, 0}. Absent parts stay 0
// and anything after the fourth is ignored. Only the length can fail the call: a text over 63
// characters returns false with zeroed parts, while one without digits reads as zeros and returns
// true.
bool ReadVersionParts(const std::u16string& text, std::array<std::uint32_t, 4>& parts) {
  parts = {};
  if (text.size() > kVersionChars) return false;
  const std::string utf8 = platform::WideToUtf8(text);
  const char* at = utf8.c_str();
  for (std::uint32_t& part : parts) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(at, &end, 10);
    // A part too large for 32 bits is held at the maximum instead of wrapping, so 4294967296
    // becomes 4294967295 and not 0.
    part = value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
    // The search starts where the digits ended, so letters behind a number are skipped: "2b.3"
    // reads as 2, then 3.
    const char* dot = std::strchr(end, '.');
    if (!dot) break;
    at = dot + 1;
  }
  return true;
}

// Returns -1, 0 or 1 for the first part that differs. Only the low 8, 8, 16 and 16 bits of the
// parts count, so a third part of 70000 is compared as 4464.
int CompareProductVersions(const std::array<std::uint32_t, 4>& a, const std::array<std::uint32_t, 4>& b) {
  constexpr std::uint32_t kMasks[] = {0xFF, 0xFF, 0xFFFF, 0xFFFF};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t x = a[i] & kMasks[i], y = b[i] & kMasks[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Nothing is bound when msi.dll does not load, so the queries test the function pointers before
// they call through them.
MsiLibrary::MsiLibrary() : module_(platform::Library::Load("msi.dll")) {
  if (!module_) return;
  module_.Bind("MsiOpenDatabaseW", openDatabase_);
  module_.Bind("MsiDatabaseOpenViewW", openView_);
  module_.Bind("MsiViewExecute", viewExecute_);
  module_.Bind("MsiCloseHandle", closeHandle_);
  module_.Bind("MsiViewFetch", viewFetch_);
  module_.Bind("MsiRecordGetStringW", recordGetString_);
  module_.Bind("MsiEnumProductsW", enumProducts_);
  module_.Bind("MsiGetProductInfoW", getProductInfo_);
  module_.Bind("MsiEnumComponentsW", enumComponents_);
  module_.Bind("MsiGetProductCodeW", getProductCode_);
  module_.Bind("MsiGetComponentPathW", getComponentPath_);
}

// Members are destroyed after this body, so module_ is still loaded when the database handle is
// closed through one of its functions.
MsiLibrary::~MsiLibrary() { CloseDatabase(); }

void MsiLibrary::CloseDatabase() {
  if (database_ && closeHandle_) closeHandle_(database_);
  database_ = 0;
  databasePath_.clear();
}

// One package stays open between queries, so reading several properties of the same file opens it
// once. A different path closes the previous database first. A failed open leaves no database
// behind, and the next call tries again.
UINT MsiLibrary::OpenPackage(const std::u16string& package) {
  if (database_ && platform::CompareNoCase(databasePath_, package) == 0) return ERROR_SUCCESS;
  CloseDatabase();
  if (!openDatabase_) return ERROR_INVALID_FUNCTION;
  MSIHANDLE opened = 0;
  const UINT status = openDatabase_(package.c_str(), MSIDBOPEN_READONLY, &opened);
  if (status == ERROR_SUCCESS) {
    database_ = opened;
    databasePath_ = package;
  }
  return status;
}

// Calls recordGetString_ without a test; GetPackageProperty has checked the pointer before it gets
// here.
std::u16string MsiLibrary::RecordString(MSIHANDLE record, UINT field) {
  return ReadText([&](LPWSTR buffer, DWORD* length) { return recordGetString_(record, field, buffer, length); });
}

// Walks the rows of the Property table until the name in field 1 matches exactly, then takes field
// 2. A found value sets the error to 0. A name that is not in the table leaves the status of the
// last fetch, which is not 0. If a needed function is not bound, the answer is empty and the error
// stays 0.
std::u16string MsiLibrary::GetPackageProperty(const std::u16string& package, const std::u16string& name, UINT* error) {
  UINT ignored = 0;
  UINT& status = error ? *error : ignored;
  status = 0;
  if (!openView_ || !viewExecute_ || !viewFetch_ || !recordGetString_ || !closeHandle_) return {};
  status = OpenPackage(package);
  if (status != ERROR_SUCCESS) return {};
  MSIHANDLE view = 0;
  status = openView_(database_, u"SELECT * FROM Property", &view);
  if (status != ERROR_SUCCESS) return {};
  std::u16string answer;
  status = viewExecute_(view, 0);
  while (status == ERROR_SUCCESS && answer.empty()) {
    MSIHANDLE record = 0;
    status = viewFetch_(view, &record);
    if (status != ERROR_SUCCESS) break;
    if (RecordString(record, 1) == name) answer = RecordString(record, 2);
    // Each fetched record is a handle of its own, so it is closed before the next fetch; the view
    // is closed once, after the loop.
    closeHandle_(record);
  }
  closeHandle_(view);
  if (!answer.empty()) status = 0;
  return answer;
}

std::u16string MsiLibrary::ProductInfo(const std::u16string& product, const char16_t* property) {
  if (!getProductInfo_) return {};
  return ReadText(
      [&](LPWSTR buffer, DWORD* length) { return getProductInfo_(product.c_str(), property, buffer, length); });
}

// Finds the product among the installed ones, compares versions, then languages. An empty
// productCode is replaced by the package's own. Each property query overwrites the status, so the
// caller gets the error of the last query made.
DWORD MsiLibrary::GetProductState(const std::u16string& package, const std::u16string& productCode, UINT* error) {
  UINT ignored = 0;
  UINT& status = error ? *error : ignored;
  status = 0;
  const std::u16string code = productCode.empty() ? GetPackageProperty(package, u"ProductCode", &status) : productCode;
  if (code.empty()) return kProductStateUnknown;
  bool installed = false;
  // A product code has 38 characters with its braces; the last place is for the terminator.
  char16_t listed[39] = {};
  // The index must start at 0 and rise by one per call, as Windows Installer requires. The
  // comparison is exact, so the letter case of the code matters.
  for (DWORD index = 0; enumProducts_ && !installed && enumProducts_(index, listed) == ERROR_SUCCESS; ++index) {
    installed = code == listed;
  }
  if (!installed) return kProductNotInstalled;

  DWORD state = kProductNotInstalled;
  std::array<std::uint32_t, 4> packageVersion{}, installedVersion{};
  const std::u16string version = GetPackageProperty(package, u"ProductVersion", &status);
  if (version.empty() || !ReadVersionParts(version, packageVersion)) {
    state = kProductStateUnknown;
  } else {
    const std::u16string displayVersion = RegistryValue(kUninstallKey + code, u"DisplayVersion", 0);
    if (!displayVersion.empty()) {
      if (!ReadVersionParts(displayVersion, installedVersion)) return kProductStateUnknown;
      // The installed version goes first: 1.2.0 installed against 1.3.0 on the media gives -1, the
      // older state.
      const int order = CompareProductVersions(installedVersion, packageVersion);
      state = order == 0 ? kProductSameVersion : order < 0 ? kProductOlderInstalled : kProductNewerInstalled;
    }
  }
  const std::u16string language = GetPackageProperty(package, u"ProductLanguage", &status);
  if (language.empty()) return kProductStateUnknown;
  const std::u16string installedLanguage = ProductInfo(code, u"Language");
  // The language is a flag on top of the version state, so callers must mask it out before
  // comparing the state with a single value.
  if (!installedLanguage.empty() && installedLanguage != language) state |= kProductLanguageDiffers;
  return state;
}

// Looks in the process's own registry view, then the 64-bit and the 32-bit one, and takes the
// first value that is not empty. A 32-bit package on 64-bit Windows registers in another view than
// a 64-bit one.
std::u16string MsiLibrary::GetUninstallValue(const std::u16string& package, const std::u16string& valueName) {
  const std::u16string code = GetPackageProperty(package, u"ProductCode");
  if (code.empty()) return {};
  std::u16string value;
  for (const REGSAM view : {REGSAM{0}, KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    value = RegistryValue(kUninstallKey + code, valueName, view);
    if (!value.empty()) break;
  }
  return value;
}

// Goes through the components of all products and keeps the paths of those the package's product
// owns. Paths are appended, so earlier contents of the vector stay. True means the search could
// run, even if it found nothing.
bool MsiLibrary::GetInstalledComponentPaths(const std::u16string& package, std::vector<std::u16string>& paths) {
  const std::u16string code = GetPackageProperty(package, u"ProductCode");
  if (code.empty() || !enumComponents_ || !getProductCode_ || !getComponentPath_) return false;
  char16_t component[39] = {}, owner[39] = {};
  for (DWORD index = 0; enumComponents_(index, component) == ERROR_SUCCESS; ++index) {
    if (getProductCode_(component, owner) != ERROR_SUCCESS || code != owner) continue;
    DWORD length = 0;
    // Without a buffer the call only reports the length, again without the terminator. Components
    // that are not installed locally are left out.
    if (getComponentPath_(code.c_str(), component, nullptr, &length) != kLocal || length == 0) continue;
    std::u16string path(length + 1, u'\0');
    ++length;
    if (getComponentPath_(code.c_str(), component, path.data(), &length) != kLocal) continue;
    path.resize(platform::WideLength(path.c_str()));
    if (!path.empty()) paths.push_back(path);
  }
  return true;
}

bool MsiLibrary::IsEngineRecent() {
  const auto getFileVersion = module_.Bind<PFN_MsiGetFileVersionW>("MsiGetFileVersionW");
  if (!getFileVersion) return false;
  const std::u16string engine = GetSystemFolder() + u"/msi.dll";
  char16_t version[kVersionChars + 1] = {};
  DWORD length = kVersionChars + 1;
  if (getFileVersion(engine.c_str(), version, &length, nullptr, nullptr) != ERROR_SUCCESS) return false;
  std::array<std::uint32_t, 4> parts{};
  if (!ReadVersionParts(version, parts)) return false;
  return parts >= kRecentEngine;
}

}  // namespace rollout
