/*
 * Answers the media and product store interfaces with fixed values: lookups give an empty string,
 * product queries report nothing installed, and the build and close calls return at once. Neither
 * class keeps state, so the methods can be called in any order and one object can serve several
 * callers.
 */
#pragma once

// A medium that holds nothing and a product store that knows no product, for the pages' tests
// that need neither.
#include <string>
#include <vector>

#include "rollout/rollout_doc.h"

namespace rollout {

class EmptyMedia : public RolloutMedia {
 public:
  void Build() override {}
  std::u16string GetResourceLibraryPath() override { return {}; }
  std::u16string FindUtilityFile(const std::u16string&) override { return {}; }
  std::u16string GetAuthenticationLibraryName() override { return {}; }
  std::u16string GetDeviceSearchLibraryName() override { return {}; }
  std::u16string GetSecurityPrintLibraryName() override { return {}; }
  void BuildManuals(ProgressSink*, int) override {}
  std::u16string FindPackage(const std::u16string&, const std::u16string&) override { return {}; }
  std::u16string FindInfFile(const std::u16string&, const char16_t*, const char16_t*) override { return {}; }
  // The one text answer that is not empty.
  std::u16string GetCPUFolderName() override { return u"X64"; }
  std::u16string GetOptionFolder(const std::u16string&) override { return {}; }
  std::u16string FindFirstFileName(const std::u16string&, const std::u16string&) override { return {}; }
};

class NoInstalledProducts : public ProductStore {
 public:
  // Sets error to 0 on each call, so a value left over from an earlier query can't be taken for a
  // failure of this one.
  DWORD GetProductState(const std::u16string&, const std::u16string&, LONG& error) override {
    error = 0;
    return 0;
  }
  std::u16string GetPackageProperty(const std::u16string&, const char16_t*) override { return {}; }
  std::u16string GetUninstallValue(const std::u16string&, const char16_t*) override { return {}; }
  // The vector stays as the caller passed it; it is not cleared.
  bool GetInstalledComponentPaths(const std::u16string&, std::vector<std::u16string>&) override { return false; }
  void CloseDatabase() override {}
};

}  // namespace rollout
