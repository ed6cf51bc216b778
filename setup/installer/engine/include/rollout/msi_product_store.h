/*
 * Forwards the module manager's product queries to one shared MsiLibrary, keeping no state of its
 * own.
 */
#pragma once

// The module manager's product queries answered by Windows Installer.
#include "rollout/module_manager.h"
#include "rollout/msi_library.h"

namespace rollout {

class MsiProductStore : public ProductStore {
 public:
  explicit MsiProductStore(MsiLibrary& msi) : msi_(msi) {}

  // The library reports its error through a UINT pointer, so this LONG reference cannot be handed
  // on directly.
  DWORD GetProductState(const std::u16string& package, const std::u16string& productCode, LONG& error) override;
  // `name` must not be null, as it becomes a std::u16string here. The error is not requested, so
  // an empty answer does not tell a failed open from a missing property.
  std::u16string GetPackageProperty(const std::u16string& package, const char16_t* name) override {
    return msi_.GetPackageProperty(package, name);
  }
  std::u16string GetUninstallValue(const std::u16string& package, const char16_t* name) override {
    return msi_.GetUninstallValue(package, name);
  }
  bool GetInstalledComponentPaths(const std::u16string& package, std::vector<std::u16string>& paths) override {
    return msi_.GetInstalledComponentPaths(package, paths);
  }
  void CloseDatabase() override { msi_.CloseDatabase(); }

 private:
  // Borrowed, not owned: the library must outlive this store.
  MsiLibrary& msi_;
};

}  // namespace rollout
