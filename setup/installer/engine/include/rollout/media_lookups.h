#pragma once

// The document's media lookups answered by the installer's file and manual managers.
#include "rollout/manual.h"
#include "rollout/rollout_doc.h"

namespace rollout {

class MediaLookups : public RolloutMedia {
 public:
  MediaLookups(const CConfigFileHandler& config, const DeviceSelection& devices, const LanguageSelection& language,
               const OSSelection& os)
      : manuals_(devices, language, os, config) {}

  void Build() override { manuals_.CInstallerFileManager::Build(); }
  std::u16string GetResourceLibraryPath() override { return manuals_.GetResourceLibraryPath(); }
  std::u16string FindUtilityFile(const std::u16string& name) override { return manuals_.FindUtilityFile(name); }
  bool CopyCommonResource(std::u16string& target) override { return manuals_.CopyCommonResource(target); }
  std::u16string GetAuthenticationLibraryName() override { return manuals_.GetAuthenticationLibraryName(); }
  std::u16string GetDeviceSearchLibraryName() override { return manuals_.GetDeviceSearchLibraryName(); }
  std::u16string GetSecurityPrintLibraryName() override { return manuals_.GetSecurityPrintLibraryName(); }
  void BuildManuals(ProgressSink* progress, int span) override;
  std::u16string GetLicenseFile(int index) override { return manuals_.GetLicenseFile(index); }
  std::u16string GetReadmeFile() override { return manuals_.GetReadmeFile(); }
  std::u16string GetOpeningMovie() override { return manuals_.GetOpeningMovie(); }
  std::u16string GetOpeningFolder() override { return manuals_.GetOpeningFolder(); }
  std::size_t GetManualCount() override { return manuals_.Handlers().size(); }

  std::u16string FindPackage(const std::u16string& name, const std::u16string& key) override {
    return manuals_.FindPackage(name, key);
  }
  std::u16string FindInfFile(const std::u16string& key, const char16_t* setupClass,
                             const char16_t* subfolder) override {
    return manuals_.FindInfFile(key, setupClass, subfolder ? subfolder : u"");
  }
  std::u16string GetCPUFolderName() override { return manuals_.GetCPUFolderName(); }
  std::u16string GetOptionFolder(const std::u16string& key) override { return manuals_.GetOptionFolder(key); }
  std::u16string FindFirstFileName(const std::u16string& folder, const std::u16string& pattern) override {
    return rollout::FindFirstFileName(folder, pattern);
  }

  CManualManager& Manuals() { return manuals_; }
  CManualManager* ManualList() override { return &manuals_; }

 private:
  CManualManager manuals_;
};

}  // namespace rollout
