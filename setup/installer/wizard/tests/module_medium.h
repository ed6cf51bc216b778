#pragma once

// An installer medium with real module packages for the list pages' tests: the working folder is
// the medium's root, setting.ini names one model (folder DevF, language EN) and its module lines,
// each module's package is a Windows Installer package made with msibuild, and the document reads
// them through the installer's own media lookups, Windows Installer's store and the installed
// fonts, on a played Windows 7 x64.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"
#include "platform_testing/screenshot.h"
#include "rollout/installed_fonts.h"
#include "rollout/media_lookups.h"
#include "rollout/msi_library.h"
#include "rollout/msi_product_store.h"
#include "rollout/rollout_doc.h"
#include "wizard_fixture.h"

namespace rollout_ui_testing {

struct MediumPackage {
  std::string key;   // the catalogue's folder name
  std::string file;  // as the module line names it
  std::string productCode;
  // Files the package installs, written beside it; `missing` ones are in its tables only, so
  // that its installation fails.
  std::vector<std::string> files = {};
  std::vector<std::string> missing = {};
  // Its sequence ends in ForceReboot: msiexec leaves the resume value and answers 3010.
  bool forcesReboot = false;
};

// The install sequence of a package that puts its files down and then asks for a restart that
// resumes it.
inline platform_testing::MsiTable ForceRebootSequence() {
  return {"InstallExecuteSequence",
          "Action\tCondition\tSequence",
          "s72\tS255\tI2",
          "InstallExecuteSequence\tAction",
          {"CostFinalize\t\t1000", "InstallValidate\t\t1400", "InstallInitialize\t\t1500", "InstallFiles\t\t4000",
           "ForceReboot\t\t6550", "InstallFinalize\t\t6600"}};
}

class ModuleMedium {
 public:
  ModuleMedium() : root_(platform_testing::CurrentRoot() / "media"), old_(std::filesystem::current_path()) {
    std::filesystem::create_directories(root_);
    std::filesystem::current_path(root_);
    platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""});
  }
  ~ModuleMedium() { std::filesystem::current_path(old_); }

  // setting.ini with `modules` as the [MM] lines and `feature` as the [Feature] lines.
  void WriteIni(const std::u16string& modules, const std::u16string& feature = u"") {
    WriteSettingIniAt(root_ / "setting.ini",
                      u"[Language]\nEN=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\n"
                      u"Functions=F\n[F]\nSSL=1\n[MM]\n" +
                          modules + u"[OS]\nVista=VI\nX64=X64F\n[Feature]\n" + feature);
  }
  // A package of version 1.0 for each module.
  void PutPackages(const std::vector<MediumPackage>& packages) {
    for (const MediumPackage& package : packages) {
      const std::filesystem::path folder = root_ / "Package" / "EN" / "DevF" / package.key;
      std::filesystem::create_directories(folder);
      std::vector<std::string> tabled = package.files;
      for (const std::string& file : package.files) std::ofstream(folder / file) << file;
      tabled.insert(tabled.end(), package.missing.begin(), package.missing.end());
      const std::vector<std::pair<std::string, std::string>> properties = {{"ProductCode", package.productCode},
                                                                           {"ProductVersion", "1.0"},
                                                                           {"ProductLanguage", "1033"},
                                                                           {"ProductName", package.key}};
      const std::string component = "{6A1B2C3D-0000-4000-8000-0000000C" + package.productCode.substr(33, 4) + "}";
      std::vector<platform_testing::MsiTable> tables;
      if (!tabled.empty()) tables = platform_testing::MsiFileTables(package.key, tabled, component);
      if (package.forcesReboot) tables.push_back(ForceRebootSequence());
      ASSERT_TRUE(platform_testing::BuildMsiPackage(folder / package.file, properties, tables)) << package.key;
    }
  }
  // The language resource library of EN: a copy of the built library `name`.
  void PutLanguageLibrary(const std::string& name) {
    const std::filesystem::path folder = root_ / "Resource" / "EN";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(platform_testing::BinaryFolder() / name, folder / "resource.so");
  }

  std::unique_ptr<rollout::CRolloutDoc> MakeDocument() {
    rollout::RolloutServices services;
    services.makeMedia = [](const rollout::CConfigFileHandler& config, const rollout::DeviceSelection& devices,
                            const rollout::LanguageSelection& language, const rollout::OSSelection& os) {
      return std::make_unique<rollout::MediaLookups>(config, devices, language, os);
    };
    services.products = &products_;
    services.fonts = &fonts_;
    services.makeInstaller = [](bool) { return nullptr; };
    services.settingFile = platform::Utf8ToWide((root_ / "setting.ini").string());
    return std::make_unique<rollout::CRolloutDoc>(std::move(services));
  }

  const std::filesystem::path& Root() const { return root_; }
  // A screenshot into the test's build folder, the working folder before the medium's.
  bool SaveScreenshot(QWidget& widget, const QString& name) {
    std::filesystem::current_path(old_);
    const bool saved = platform_testing::SaveScreenshot(widget, name);
    std::filesystem::current_path(root_);
    return saved;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path old_;
  rollout::MsiLibrary msi_;
  rollout::MsiProductStore products_{msi_};
  rollout::FontconfigFonts fonts_;
};

}  // namespace rollout_ui_testing
