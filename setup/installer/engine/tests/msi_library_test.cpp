// Windows Installer queries through the platform's msi module, on packages made with msibuild
// and products registered in the platform's store.
#include "rollout/msi_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/installed_products.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;
using Properties = std::vector<std::pair<std::string, std::string>>;

// Checks the Windows Installer queries of MsiLibrary against real packages and registered
// products. Each test writes packages into the test's root folder through the fixture, registers
// products or an engine version in the platform's store where it needs them, and then asks a
// MsiLibrary about a package path. The link between the two sides is the product code: a package's
// ProductCode property must match the code passed to Install for the product to count as
// installed. Store entries outlive the MsiLibrary objects within a test, so a test with several
// products gives them different codes.
class MsiLibraryTest : public ::testing::Test {
 protected:
  // A failed build is recorded with EXPECT_TRUE and the path is returned anyway, because ASSERT
  // macros cannot be used in a function that returns a value. The queries that follow then run on
  // a missing or broken package and report failures of their own.
  std::u16string Package(const std::string& name, const Properties& properties) {
    const fs::path path = platform_testing::CurrentRoot() / name;
    EXPECT_TRUE(platform_testing::BuildMsiPackage(path, properties));
    return platform::Utf8ToWide(path.string());
  }
  // Registers a product with fixed name, publisher and install location, which the uninstall value
  // checks rely on. The ASSERT leaves this helper alone, not the calling test, so a failed
  // registration shows up first here and then in the caller's expectations.
  static void Install(const char16_t* code, const char16_t* version, const char16_t* language,
                      std::vector<platform::InstalledComponent> components = {}) {
    platform::InstalledProduct product;
    product.productCode = code;
    product.version = version;
    product.language = language;
    product.name = u"Tervane Utility";
    product.publisher = u"Tervane";
    product.installLocation = u"/opt/tervane/";
    product.components = std::move(components);
    ASSERT_EQ(platform::RegisterInstalledProduct(product, true), 0u);
  }
  // Writes the value that IsEngineRecent is judged by. A later call replaces the earlier version,
  // so a loop can go through several versions under one key.
  static void SetEngineVersion(const char16_t* version) {
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kMsiEngineVersionKey), 0);
    ASSERT_EQ(key.WriteString(kMsiEngineVersionValue, version), 0);
  }
};

TEST_F(MsiLibraryTest, PackagePropertiesWithTheirErrors) {
  const std::string longValue(300, 'v');
  const std::u16string package = Package("a.msi", {{"ProductCode", "{A}"}, {"Long", longValue}});
  MsiLibrary msi;
  // Starts at a value that no expectation uses, so the zero checked after the first query proves
  // that the call wrote the error.
  UINT error = 77;
  EXPECT_EQ(msi.GetPackageProperty(package, u"ProductCode", &error), u"{A}");
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(msi.GetPackageProperty(package, u"Long", &error), platform::Utf8ToWide(longValue));  // the 234 retry
  // Property names are matched with case. The package holds ProductCode, so the lower-case name
  // finds no row and gives an empty text with ERROR_NO_MORE_ITEMS rather than an open error.
  EXPECT_EQ(msi.GetPackageProperty(package, u"productcode", &error), u"");
  EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(msi.GetPackageProperty(u"/none/x.msi", u"ProductCode", &error), u"");
  EXPECT_EQ(error, ERROR_OPEN_FAILED);
  EXPECT_EQ(msi.GetProductState(u"/none/x.msi", u"", &error), kProductStateUnknown);
  msi.CloseDatabase();
}

// Versions compare part by part as numbers: 1.9 is older than 1.10, and build 12345 is newer than
// 9999, though a text comparison would say the opposite in both cases. The longest version is "1."
// plus 62 zeros, 64 characters, which is refused and gives the unknown state.
TEST_F(MsiLibraryTest, ProductStateOfEveryCase) {
  const struct {
    const char* name;
    const char16_t* installedVersion;  // nullptr: not installed
    const char16_t* installedLanguage;
    Properties package;
    // The expected value combines bits: 1 for the same version, 4 for an older installed one, 8
    // for a newer one, and 2 added when the language differs. The same version in another language
    // is therefore 1 + 2 = 3, and a differing language without a DisplayVersion is 2 alone.
    DWORD state;
  } cases[] = {
      {"not installed", nullptr, u"", {{"ProductVersion", "1.0"}, {"ProductLanguage", "1033"}}, 0},
      {"same version", u"1.2.3", u"1033", {{"ProductVersion", "1.2.3"}, {"ProductLanguage", "1033"}}, 1},
      {"older installed", u"1.9", u"1033", {{"ProductVersion", "1.10"}, {"ProductLanguage", "1033"}}, 4},
      {"newer installed", u"1.10", u"1033", {{"ProductVersion", "1.9"}, {"ProductLanguage", "1033"}}, 8},
      {"builds of 10000 or more",
       u"1.2.9999",
       u"1033",
       {{"ProductVersion", "1.2.12345"}, {"ProductLanguage", "1033"}},
       4},
      {"other language", u"1.2.3", u"1031", {{"ProductVersion", "1.2.3"}, {"ProductLanguage", "1033"}}, 3},
      {"no DisplayVersion", u"", u"1033", {{"ProductVersion", "1.2.3"}, {"ProductLanguage", "1033"}}, 0},
      {"no DisplayVersion, other language", u"", u"1031", {{"ProductVersion", "1.0"}, {"ProductLanguage", "1033"}}, 2},
      {"package without version", u"1.0", u"1033", {{"ProductLanguage", "1033"}}, kProductStateUnknown},
      {"package without language", u"1.0", u"1033", {{"ProductVersion", "1.0"}}, kProductStateUnknown},
      {"version over 63 characters",
       u"1.0",
       u"1033",
       {{"ProductVersion", "1." + std::string(62, '0')}, {"ProductLanguage", "1033"}},
       kProductStateUnknown},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Codes run {P1}, {P2} and so on, one per row. The products of earlier rows stay registered,
    // so a shared code would let them decide the state of later rows.
    const std::u16string code = u"{P" + platform::Utf8ToWide(std::to_string(++n)) + u"}";
    Properties properties = c.package;
    properties.emplace_back("ProductCode", platform::WideToUtf8(code));
    const std::u16string package = Package("p" + std::to_string(n) + ".msi", properties);
    // A null version skips the registration, while an empty one registers the product with an
    // empty version. The table needs both to tell "not installed" from "no DisplayVersion".
    if (c.installedVersion) Install(code.c_str(), c.installedVersion, c.installedLanguage);
    MsiLibrary msi;
    // The streamed second query runs only when the comparison fails, and prints the state in
    // hexadecimal so its bits can be read.
    EXPECT_EQ(msi.GetProductState(package, u""), c.state) << std::hex << msi.GetProductState(package, u"");
  }
  const std::u16string noCode = Package("nocode.msi", {{"ProductVersion", "1.0"}});
  MsiLibrary msi;
  EXPECT_EQ(msi.GetProductState(noCode, u""), kProductStateUnknown);
  // A product code given names the product asked about.
  EXPECT_EQ(msi.GetProductState(noCode, u"{P2}"), kProductStateUnknown);  // the package has no language
}

TEST_F(MsiLibraryTest, UninstallValuesAndComponentPaths) {
  const fs::path file = platform_testing::CurrentRoot() / "opt" / "tool.bin";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  const std::u16string local = platform::Utf8ToWide(file.string());
  // Of the two components only {C1} points at a file that was created above, so the path list must
  // leave out {C2}.
  Install(u"{U}", u"2.0", u"1033", {{u"{C1}", local}, {u"{C2}", u"/absent/file"}});
  // A second product uses the same file under another component. If the components of {V} were
  // counted for {U}, the path would come back twice and the comparison with a single entry would
  // fail.
  Install(u"{V}", u"1.0", u"1033", {{u"{C3}", local}});
  const std::u16string package = Package("u.msi", {{"ProductCode", "{U}"}});
  MsiLibrary msi;
  EXPECT_EQ(msi.GetUninstallValue(package, u"DisplayVersion"), u"2.0");
  EXPECT_EQ(msi.GetUninstallValue(package, u"InstallLocation"), u"/opt/tervane/");
  EXPECT_EQ(msi.GetUninstallValue(package, u"Publisher"), u"Tervane");
  EXPECT_EQ(msi.GetUninstallValue(package, u"Addresse"), u"");
  std::vector<std::u16string> paths;
  EXPECT_TRUE(msi.GetInstalledComponentPaths(package, paths));
  EXPECT_EQ(paths, std::vector<std::u16string>{local});

  // A value longer than 256 bytes reads as empty.
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{U}",
                     KEY_READ | KEY_WRITE),
            0);
  // 200 UTF-16 characters take 400 bytes before any terminator, which is over the limit although
  // the character count is below 256.
  ASSERT_EQ(key.WriteString(u"PDL", std::u16string(200, u'P')), 0);
  EXPECT_EQ(msi.GetUninstallValue(package, u"PDL"), u"");
}

// The limit lies between 2.0.2599.9 and 2.0.2600.0. Version 10.0 must pass as well, which a text
// comparison would get wrong because "1" sorts before "2".
TEST_F(MsiLibraryTest, EngineVersionComparedAsNumbers) {
  const struct {
    const char16_t* version;
    bool recent;
  } cases[] = {
      {u"1.20.1827.0", false}, {u"2.0.2599.9", false},    {u"2.0.2600.0", true},
      {u"10.0", true},         {u"5.0.7601.17514", true}, {u"", true},  // the module's own record
  };
  for (const auto& c : cases) {
    SetEngineVersion(c.version);
    MsiLibrary msi;
    EXPECT_EQ(msi.IsEngineRecent(), c.recent) << platform::WideToUtf8(c.version);
  }
  std::array<std::uint32_t, 4> parts{};
  // 64 characters are refused whatever they hold, the same length as the overlong ProductVersion
  // in the state table.
  EXPECT_FALSE(ReadVersionParts(std::u16string(64, u'1'), parts));
  EXPECT_TRUE(ReadVersionParts(u"1.2.12345", parts));
  // The part that the text does not give reads as 0, so 1.2.12345 fills four parts.
  EXPECT_EQ(parts, (std::array<std::uint32_t, 4>{1, 2, 12345, 0}));
}

}  // namespace
}  // namespace rollout
