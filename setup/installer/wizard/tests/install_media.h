#pragma once

// A medium for the installation pages' tests: every module of setting.ini has its package, the
// installed products are the states the test sets, and the media's Utility folder holds the
// suite's user authentication and device search libraries under the names the installer asks for.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/rollout_doc.h"
#include "wizard_fixture.h"

namespace rollout_ui_testing {

namespace fs = std::filesystem;

inline fs::path UtilityFolder() { return platform_testing::CurrentRoot() / "media" / "Utility"; }

// The suite libraries the installer loads, under the media's prefix, with what they link.
inline void PutSuiteLibraries() {
  fs::create_directories(UtilityFolder());
  const fs::path bin = platform_testing::BinaryFolder();
  for (const auto& [from, to] : {std::pair{"tavugate.so", "qelugate.so"}, std::pair{"tavfhawk.so", "qelfhawk.so"},
                                 std::pair{"tavfhawk", "qelfhawk"}, std::pair{"platform.so", "platform.so"},
                                 std::pair{"platform_gui.so", "platform_gui.so"}})
    fs::copy_file(bin / from, UtilityFolder() / to, fs::copy_options::overwrite_existing);
}

class InstallMedia : public TestMedia {
 public:
  using TestMedia::TestMedia;
  std::u16string FindPackage(const std::u16string& name, const std::u16string& key) override {
    return u"/media/Package/" + key + u"/" + name;
  }
  std::u16string FindUtilityFile(const std::u16string& name) override {
    const fs::path path = UtilityFolder() / platform::WideToUtf8(name);
    return fs::exists(fs::path(path).replace_extension(".so")) ? platform::Utf8ToWide(path.string()) : u"";
  }
  std::u16string GetAuthenticationLibraryName() override { return u"qelugate.dll"; }
  std::u16string GetDeviceSearchLibraryName() override { return u"qelfhawk.dll"; }
};

// Installed products by package file name; the others are not installed.
class ProductStates : public rollout::NoInstalledProducts {
 public:
  DWORD GetProductState(const std::u16string& package, const std::u16string&, LONG& error) override {
    error = 0;
    const auto found = states.find(package.substr(package.rfind(u'/') + 1));
    return found == states.end() ? 0 : found->second;
  }
  std::map<std::u16string, DWORD> states;
};

using InstallDocumentMaker = BasicDocumentMaker<InstallMedia, ProductStates>;

}  // namespace rollout_ui_testing
