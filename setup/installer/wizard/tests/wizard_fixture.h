#pragma once

// A small installer medium for the wizard's tests: setting.ini with two models and a module list,
// and a document made over it with the wizard's start-up dialog.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/rollout_doc.h"
#include "bare_services.h"
#include "large_screen.h"

namespace rollout_ui_testing {

// What the medium holds besides its language libraries: the tests set what they need.
struct MediaContent {
  std::u16string licenses[2];
  std::u16string readme;
  std::u16string openingMovie;
  std::u16string openingFolder;
  std::size_t manuals = 0;
  std::u16string optionFolder;   // with "setup.msi" in it
  std::u16string packageFolder;  // every module's package lies in it
};

// "<root>/<language code>/tavres.so" is the language's resource library.
class TestMedia : public rollout::EmptyMedia {
 public:
  TestMedia(const rollout::LanguageSelection& language, MediaContent content)
      : language_(language), content_(std::move(content)) {}
  std::u16string GetResourceLibraryPath() override {
    const auto path = platform_testing::CurrentRoot() / platform::WideToUtf8(language_.GetCode()) / "tavres.so";
    return std::filesystem::exists(path) ? platform::Utf8ToWide(path.string()) : std::u16string();
  }
  std::u16string GetLicenseFile(int index) override {
    return index == 0 || index == 1 ? content_.licenses[index] : u"";
  }
  std::u16string GetReadmeFile() override { return content_.readme; }
  std::u16string GetOpeningMovie() override { return content_.openingMovie; }
  std::u16string GetOpeningFolder() override { return content_.openingFolder; }
  std::size_t GetManualCount() override { return content_.manuals; }
  std::u16string GetOptionFolder(const std::u16string&) override { return content_.optionFolder; }
  std::u16string FindPackage(const std::u16string& name, const std::u16string&) override {
    return content_.packageFolder.empty() ? u"" : content_.packageFolder + name;
  }
  std::u16string FindFirstFileName(const std::u16string&, const std::u16string& pattern) override {
    return !content_.optionFolder.empty() && pattern == u"*.msi" ? u"setup.msi" : u"";
  }

 private:
  const rollout::LanguageSelection& language_;
  MediaContent content_;
};

// setting.ini as media makers save it: UTF-16LE with a byte-order mark, CR LF line ends.
inline void WriteSettingIni(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    if (c == u'\n') bytes += std::string("\r\0", 2);
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  platform::WriteFileAtomically(platform_testing::CurrentRoot() / "setting.ini", bytes);
}

inline const char16_t kTwoModelsThreeModules[] =
    u"[Language]\nENG=1033\nFRA=1036\n[Device]\nA=SA\nB=SB\n[SA]\nModules=M\nFunctions=F\n[SB]\nModules=M\n"
    u"Functions=F\n[M]\n1=a.msi\n2=b.msi\n3=c.msi\n[F]\nSSL=0\n[OS]\nWin7=Win7\n";

class DocumentMaker {
 public:
  MediaContent media;
  rollout::COptionManager::InstallerFactory makeInstaller = [](bool) { return nullptr; };

  std::unique_ptr<rollout::CRolloutDoc> operator()(rollout::StartupDialog* startup) {
    rollout::RolloutServices services;
    services.makeMedia = [content = media](const rollout::CConfigFileHandler&, const rollout::DeviceSelection&,
                                           const rollout::LanguageSelection& language, const rollout::OSSelection&) {
      return std::make_unique<TestMedia>(language, content);
    };
    services.products = products_.get();
    services.makeInstaller = makeInstaller;
    services.startup = startup;
    services.settingFile = platform::Utf8ToWide((platform_testing::CurrentRoot() / "setting.ini").string());
    return std::make_unique<rollout::CRolloutDoc>(std::move(services));
  }

 private:
  // Shared by the copies the application keeps of the maker, so the document's store outlives them.
  std::shared_ptr<rollout::NoInstalledProducts> products_ = std::make_shared<rollout::NoInstalledProducts>();
};

}  // namespace rollout_ui_testing
