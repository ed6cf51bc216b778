#pragma once

// The products Windows Installer knows as installed: code, version, language, cached package and
// components with their key paths, kept in one file under the platform root and written as a
// whole (a sibling renamed over) under a lock, so that two installers never lose each other's
// product. Registering a product also writes the Uninstall values Windows Installer writes under
// HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion\Uninstall\<product code>"
// (DisplayName, DisplayVersion when there is a version, Publisher, InstallLocation); removing it
// deletes that key. There is one registry view: the 64- and 32-bit views are the same.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

struct InstalledComponent {
  std::u16string code;     // the component code, "{...}"
  std::u16string keyPath;  // the component's key file
};

struct InstalledProduct {
  std::u16string productCode;  // "{...}"
  std::u16string version;      // ProductVersion as the package gives it
  std::u16string language;     // ProductLanguage, decimal
  std::u16string package;      // the cached package (LocalPackage)
  std::u16string name;
  std::u16string publisher;
  std::u16string installLocation;
  std::vector<InstalledComponent> components;
};

// The store's file.
PLATFORM_API std::filesystem::path InstalledProductStorePath();

// The HKEY_LOCAL_MACHINE key of a product's Uninstall values.
PLATFORM_API std::u16string UninstallKeyPath(std::u16string_view productCode);

// Adds `product` (replacing one with the same code, without case) or, with `install` false,
// removes the product of its code. 0 or the Windows error: ERROR_INVALID_PARAMETER for a product
// without code or with a line break in a value, ERROR_UNKNOWN_PRODUCT to remove one not installed.
PLATFORM_API DWORD RegisterInstalledProduct(const InstalledProduct& product, bool install);

// The installed products in the order registered; none when the store is missing or damaged.
PLATFORM_API std::vector<InstalledProduct> ReadInstalledProducts();

// The store's text read; false for text that is not a store (bounded: at most kMaxProductStoreSize
// bytes).
inline constexpr std::size_t kMaxProductStoreSize = 16u << 20;
PLATFORM_API bool ParseInstalledProducts(std::string_view text, std::vector<InstalledProduct>& products);

}  // namespace platform
