#pragma once

// What Windows Installer knows: the Property table of the media's packages, whether and in which
// version and language a package's product is installed, its Uninstall values and the paths of
// its components. msi.dll is loaded by name; without it or one of its entry points, the queries
// that need it answer "not found".
//
// Version texts ("1.2.12345.0", up to four parts) are read part by part as decimal numbers, as
// Windows Installer writes them: major and minor keep 8 bits, build and revision 16 bits. A text
// over 63 characters cannot be read.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/msi.h"
#include "platform/types.h"

namespace rollout {

// GetProductState's answer: a bit set.
inline constexpr DWORD kProductNotInstalled = 0;
inline constexpr DWORD kProductSameVersion = 1;
inline constexpr DWORD kProductLanguageDiffers = 2;
inline constexpr DWORD kProductOlderInstalled = 4;
inline constexpr DWORD kProductNewerInstalled = 8;
inline constexpr DWORD kProductStateUnknown = 0x80000000;

// A version text's four parts read as decimal numbers (missing ones 0); false for a text over
// 63 characters.
bool ReadVersionParts(const std::u16string& text, std::array<std::uint32_t, 4>& parts);
// -1, 0 or 1 as product version `a` is below, equal to or above `b` (parts cut to their bits).
int CompareProductVersions(const std::array<std::uint32_t, 4>& a, const std::array<std::uint32_t, 4>& b);

class MsiLibrary {
 public:
  MsiLibrary();
  ~MsiLibrary();
  MsiLibrary(const MsiLibrary&) = delete;
  MsiLibrary& operator=(const MsiLibrary&) = delete;

  // The value of `name` in the package's Property table; empty when not found. `error` (may be
  // null) receives the open's error, or 259 when the table has no such property.
  std::u16string GetPackageProperty(const std::u16string& package, const std::u16string& name, UINT* error = nullptr);
  // The state of the product `productCode` (empty: the package's own) against the package.
  DWORD GetProductState(const std::u16string& package, const std::u16string& productCode, UINT* error = nullptr);
  // A value of the Uninstall key of the package's product; empty when missing or over 256 bytes.
  std::u16string GetUninstallValue(const std::u16string& package, const std::u16string& valueName);
  // The local paths of the installed components of the package's product; whether the component
  // enumeration ran.
  bool GetInstalledComponentPaths(const std::u16string& package, std::vector<std::u16string>& paths);
  // The system's msi.dll is version 2.0.2600.0 or later.
  bool IsEngineRecent();
  void CloseDatabase();

 private:
  UINT OpenPackage(const std::u16string& package);
  // A record's field, and the installed product's property, read through ReadText.
  std::u16string RecordString(MSIHANDLE record, UINT field);
  std::u16string ProductInfo(const std::u16string& product, const char16_t* property);

  platform::Library module_;
  PFN_MsiOpenDatabaseW openDatabase_ = nullptr;
  PFN_MsiDatabaseOpenViewW openView_ = nullptr;
  PFN_MsiViewExecute viewExecute_ = nullptr;
  PFN_MsiCloseHandle closeHandle_ = nullptr;
  PFN_MsiViewFetch viewFetch_ = nullptr;
  PFN_MsiRecordGetStringW recordGetString_ = nullptr;
  PFN_MsiEnumProductsW enumProducts_ = nullptr;
  PFN_MsiGetProductInfoW getProductInfo_ = nullptr;
  [[maybe_unused]] void* reserved_ = nullptr;  // the entry point list keeps its place
  PFN_MsiEnumComponentsW enumComponents_ = nullptr;
  PFN_MsiGetProductCodeW getProductCode_ = nullptr;
  PFN_MsiGetComponentPathW getComponentPath_ = nullptr;
  MSIHANDLE database_ = 0;
  std::u16string databasePath_;
};

}  // namespace rollout
