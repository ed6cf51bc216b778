#pragma once

// An installer medium made by the test: the working folder is a fresh media root with its
// setting.ini loaded, and the played Windows is the one the test sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "rollout/selections.h"
#include "setting_ini.h"

namespace rollout_testing {

// 7 64-bit (OS code 0xA10, processor x64) unless a test plays another.
inline const platform::VersionInfo kWindows7{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""};
inline const platform::VersionInfo kWindowsXP{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""};
inline const platform::VersionInfo kWindows2000{VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, u""};
inline const platform::VersionInfo kWindowsXP64{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, u""};

// Language EN (1033), model folder "DevF", Vista and later in "VI", x64 in "X64F".
inline const std::u16string kMediaIni =
    u"[Language]\nEN=1033\n"
    u"[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=1\n[MM]\n1=a.msi\n"
    u"[OS]\nVista=VI\nX64=X64F\n[Vendor]\nPrefix=tav\n";

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media_ = platform_testing::CurrentRoot() / "media";
    std::filesystem::create_directories(media_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(media_);
    ASSERT_TRUE(platform::SetVersionInfo(kWindows7));
    LoadMedia(kMediaIni);
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  void LoadMedia(const std::u16string& ini) {
    ASSERT_EQ(LoadIni(ini, config_), S_OK);
    device_ = std::make_unique<rollout::DeviceSelection>(config_);
    language_ = std::make_unique<rollout::LanguageSelection>(config_);
    os_ = std::make_unique<rollout::OSSelection>(config_);
  }

  // A file below the media root (folders made), with `bytes`.
  std::filesystem::path Put(const std::string& relative, const std::string& bytes = "x") {
    const std::filesystem::path path = media_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  std::filesystem::path Folder(const std::string& relative) {
    std::filesystem::create_directories(media_ / relative);
    return media_ / relative;
  }
  std::u16string Media(const std::string& relative) const { return platform::Utf8ToWide((media_ / relative).string()); }

  rollout::CConfigFileHandler config_;
  std::unique_ptr<rollout::DeviceSelection> device_;
  std::unique_ptr<rollout::LanguageSelection> language_;
  std::unique_ptr<rollout::OSSelection> os_;
  std::filesystem::path media_;
  std::filesystem::path old_;
};

}  // namespace rollout_testing
