#pragma once

// The installing and post-install pages on the installer's test medium, whose packages add port,
// driver and printer through their own custom actions, or on a medium the test writes: setting.ini,
// driver and utility packages that the platform's msiexec really installs, and INF files naming
// the models. A written driver package's printers are added by the test's runner when msiexec has
// installed it, as the package's own printer registration would; every other program runs for
// real.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"
#include "platform_testing/spooler_ports.h"
#include "rollout/installer.h"
#include "rollout/media_lookups.h"
#include "rollout/msi_library.h"
#include "rollout/msi_product_store.h"
#include "rollout_medium/medium.h"
#include "rollout_ui/rollout_app.h"

namespace rollout_ui_testing {

namespace fs = std::filesystem;

inline const platform::VersionInfo kWindows7{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""};

struct PackagePrinter {
  std::u16string queue;
  std::u16string driver;
};

// Runs every program for real; after msiexec installed a package, adds that package's printers.
class PackageRunner : public platform::Runner {
 public:
  void AddsPrinters(const std::string& package, std::vector<PackagePrinter> printers) {
    printers_[package] = std::move(printers);
  }
  std::vector<platform::LaunchRequest> Requests() const {
    std::lock_guard guard(mutex_);
    return requests_;
  }
  platform::Process Run(const platform::LaunchRequest& request) override {
    {
      std::lock_guard guard(mutex_);
      requests_.push_back(request);
    }
    platform::Process process = platform::RealRunner().Run(request);
    if (!process || request.program.filename() != "msiexec") return process;
    process.Wait();
    const int code = process.ExitCode().value_or(-1);
    for (const std::string& argument : request.arguments) {
      const auto found = printers_.find(fs::path(argument).filename().string());
      if (code != 0 || found == printers_.end()) continue;
      for (const PackagePrinter& printer : found->second) {
        platform_testing::AddPrinterDriver(printer.driver);
        ClosePrinter(platform_testing::AddPrintQueue(printer.queue, u"FILE:", printer.driver));
      }
    }
    return platform::Process::Finished(code);
  }

 private:
  std::map<std::string, std::vector<PackagePrinter>> printers_;
  mutable std::mutex mutex_;
  std::vector<platform::LaunchRequest> requests_;
};

// What the program gives the document over the medium at `media`: the media lookups, the installed
// products of `products`, msiexec for option packages.
inline rollout::RolloutServices MediumServices(rollout::ProductStore& products, const fs::path& media,
                                               rollout::StartupDialog* startup) {
  rollout::RolloutServices services;
  services.makeMedia = [](const rollout::CConfigFileHandler& config, const rollout::DeviceSelection& devices,
                          const rollout::LanguageSelection& language, const rollout::OSSelection& os) {
    return std::make_unique<rollout::MediaLookups>(config, devices, language, os);
  };
  services.products = &products;
  services.makeInstaller = rollout::MakeOptionInstaller;
  services.startup = startup;
  services.settingFile = platform::Utf8ToWide((media / "setting.ini").string());
  return services;
}

// Message boxes answered with OK, their texts kept.
class RecordedBoxes {
 public:
  RecordedBoxes() {
    previous_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      texts_.push_back(platform::WideToUtf8(request.text));
      return platform::UnseenAnswer(request.type);
    });
  }
  ~RecordedBoxes() { platform::SetMessageBoxHook(previous_); }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  platform::MessageBoxHook previous_;
  std::vector<std::string> texts_;
};

// The medium and the application over it; a test fixture calls Begin and End around each test.
class AfterInstallMedium {
 protected:
  void Begin() {
    media_ = platform_testing::CurrentRoot() / "media";
    fs::create_directories(media_);
    old_ = fs::current_path();
    fs::current_path(media_);
    ASSERT_TRUE(platform::SetVersionInfo(kWindows7));
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (platform_testing::BinaryFolder().string() + ":" + oldPath_).c_str(), 1);
    WriteMedium("");
  }
  void End() {
    app_.reset();
    runner_.reset();
    fs::current_path(old_);
    setenv("PATH", oldPath_.c_str(), 1);
  }

  // setting.ini of one model "SM" (folder DevF) with these module lines and [Feature] lines.
  void WriteMedium(const std::string& modules, const std::string& feature = "", int ssl = 1) {
    std::ofstream(media_ / "setting.ini", std::ios::binary | std::ios::trunc)
        << "[Language]\nEN=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=" << ssl
        << "\nUserAuthenticate=1\n[MM]\n"
        << modules << "[OS]\nVista=VI\nX64=X64F\n[Vendor]\nPrefix=qel\n[Feature]\n"
        << feature;
  }
  // The test medium in place of the written one: its model QX7100, whose module 1 package makes
  // the device's port and printer itself.
  void CopyTestMedium() {
    fs::current_path(old_);
    rollout_testing::CopyMedium(media_);
    fs::current_path(media_);
  }
  // Puts a package variant of the test medium in place of the package of `key`.
  void UseVariant(const std::string& variant, const std::string& key) {
    rollout_testing::UseVariant(media_, variant, key);
  }
  // A package of `key` that installs `files` (a name without a file beside it fails the install).
  void WritePackage(const std::string& key, const std::string& name, int number, const std::string& version,
                    const std::vector<std::string>& files, const std::vector<std::string>& missing = {}) {
    const fs::path folder = media_ / "Package" / "EN" / "DevF" / key;
    fs::create_directories(folder);
    std::vector<std::string> all = files;
    for (const std::string& file : files) std::ofstream(folder / file) << file << ' ' << version;
    all.insert(all.end(), missing.begin(), missing.end());
    char code[64], component[64];
    std::snprintf(code, sizeof code, "{6A1B2C3D-0000-4000-8000-0000000000%02d}", number);
    std::snprintf(component, sizeof component, "{6A1B2C3D-0000-4000-8000-0000000001%02d}", number);
    ASSERT_TRUE(platform_testing::BuildMsiPackage(
        folder / name,
        {{"ProductCode", code}, {"ProductVersion", version}, {"ProductLanguage", "1033"}, {"ProductName", key}},
        platform_testing::MsiFileTables(key, all, component)));
  }
  // A printer INF of `key`'s package naming `models`.
  void WriteInf(const std::string& key, const std::vector<std::string>& models) {
    const fs::path folder = media_ / "Package" / "EN" / "DevF" / key / "Printer";
    fs::create_directories(folder);
    std::ofstream inf(folder / "x.inf", std::ios::binary | std::ios::trunc);
    inf << "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\nT=M,NTamd64\r\n"
           "[M.NTamd64]\r\n";
    for (const std::string& model : models) inf << '"' << model << "\" = X.Install\r\n";
  }

  // The application over the medium, with the frame shown on the top menu.
  void Start() {
    app_.reset();
    runner_.reset();
    runner_ = std::make_unique<platform::ScopedRunner>(packages_);
    app_ = std::make_unique<rollout::CRolloutApp>();
    ASSERT_TRUE(app_->InitInstance([this](rollout::StartupDialog* startup) {
      return std::make_unique<rollout::CRolloutDoc>(MediumServices(store_, media_, startup));
    }));
    app_->GetMainFrame()->show();
  }
  rollout::CRolloutDoc& Document() { return *app_->GetDocument(); }
  // A screenshot of the frame in the test program's folder, not in the medium (the working folder
  // stays: it is the media root an installation reads).
  void Screenshot(const char* name) {
    const fs::path folder = old_ / "screenshots";
    fs::create_directories(folder);
    app_->GetMainFrame()->grab().save(QString::fromStdString((folder / name).string() + ".png"));
  }
  // Selects `ids`, and only them, in the network list of a network installation that adds, to
  // the device at `address`.
  void ChooseNetwork(std::initializer_list<int> ids, const char16_t* address = u"192.168.1.20") {
    rollout::InstallChoices& choices = Document().Choices();
    choices.connection = 1;
    choices.networkAddOrUpdate = 2;
    choices.deviceAddress.Parse(address);
    choices.SetNetworkInstallFolder(
        platform::Utf8ToWide((platform_testing::CurrentRoot() / "Programs").string()).c_str());
    rollout::ModuleList& list = Document().Modules().NetworkList();
    for (std::size_t i = 0; i < list.Count(); ++i) {
      const int id = list.GetIdAt(i);
      list.SetSelected(id, std::find(ids.begin(), ids.end(), id) != ids.end() ? 1 : 0);
    }
  }

  PackageRunner packages_;
  std::unique_ptr<platform::ScopedRunner> runner_;
  rollout::MsiLibrary msi_;
  rollout::MsiProductStore store_{msi_};
  std::unique_ptr<rollout::CRolloutApp> app_;
  fs::path media_;
  fs::path old_;
  std::string oldPath_;
};

}  // namespace rollout_ui_testing
