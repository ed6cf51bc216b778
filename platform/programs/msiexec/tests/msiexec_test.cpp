// msiexec on packages made with msibuild: what an install puts down and records, its removal,
// the log, a failing install's rollback and the refusals with their exit codes.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/installed_products.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCode[] = "{6A1B2C3D-0000-4000-8000-00000000A001}";

class MsiexecTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments) {
    platform::Process process = platform::StartProgram(platform_testing::BinaryFolder() / "msiexec", arguments);
    if (!process || !process.Wait()) return -1;
    return process.ExitCode().value_or(-1);
  }
  fs::path Package(const std::string& version, const std::vector<std::string>& files,
                   std::vector<std::pair<std::string, std::string>> extra = {}) {
    const fs::path folder = media_ / version;
    fs::create_directories(folder);
    for (const std::string& file : files)
      if (file != "missing.txt") std::ofstream(folder / file) << file << " " << version;
    std::vector<std::pair<std::string, std::string>> properties = {{"ProductCode", kCode},
                                                                   {"ProductVersion", version},
                                                                   {"ProductLanguage", "1033"},
                                                                   {"ProductName", "Tervane Tool"},
                                                                   {"Manufacturer", "Tervane"}};
    properties.insert(properties.end(), extra.begin(), extra.end());
    const fs::path package = folder / "tool.msi";
    EXPECT_TRUE(platform_testing::BuildMsiPackage(
        package, properties,
        platform_testing::MsiFileTables("Tervane", files, "{6A1B2C3D-0000-4000-8000-00000000C001}")));
    return package;
  }
  static fs::path Installed(const std::string& name) {
    return platform::KnownFolder(platform::Folder::ProgramFiles) / "Tervane" / name;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path media_ = platform_testing::CurrentRoot() / "media";
};

TEST_F(MsiexecTest, InstallsRecordsAndRemoves) {
  const fs::path package = Package("1.0.0", {"tool.bin", "read.txt"}, {{"MsiHiddenProperties", "SECRET"}});
  const fs::path log = platform_testing::CurrentRoot() / "install.log";
  ASSERT_EQ(Run({"/i", package.string(), "/qn", "SECRET=hush", "ADDSHORTCUT=TRUE", "/l*v", log.string()}), 0);
  EXPECT_EQ(Read(Installed("tool.bin")), "tool.bin 1.0.0");
  EXPECT_EQ(Read(Installed("read.txt")), "read.txt 1.0.0");
  const auto products = platform::ReadInstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].version, u"1.0.0");
  EXPECT_EQ(products[0].language, u"1033");
  ASSERT_EQ(products[0].components.size(), 1u);
  EXPECT_EQ(products[0].components[0].keyPath, platform::Utf8ToWide(Installed("tool.bin").string()));
  EXPECT_TRUE(fs::is_regular_file(platform::WideToUtf8(products[0].package)));
  const std::string text = Read(log);
  EXPECT_NE(text.find("Property(S): ADDSHORTCUT = TRUE"), std::string::npos);
  EXPECT_EQ(text.find("hush"), std::string::npos);

  // The same package again changes nothing; another version is refused until asked to update.
  EXPECT_EQ(Run({"/i", package.string(), "/qn"}), 0);
  const fs::path newer = Package("1.1.0", {"tool.bin", "read.txt"});
  EXPECT_EQ(Run({"/i", newer.string(), "/qn"}), 1638);
  ASSERT_EQ(Run({"/i", newer.string(), "/qb", "REINSTALLMODE=vomus", "REINSTALL=ALL"}), 0);
  EXPECT_EQ(Read(Installed("tool.bin")), "tool.bin 1.1.0");
  EXPECT_EQ(platform::ReadInstalledProducts().at(0).version, u"1.1.0");

  ASSERT_EQ(Run({"/x", kCode, "/qn"}), 0);
  EXPECT_FALSE(fs::exists(Installed("tool.bin")));
  EXPECT_FALSE(fs::exists(Installed("")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
  EXPECT_EQ(Run({"/x", kCode, "/qn"}), 1605);
  EXPECT_EQ(Run({"/x", package.string()}), 1605);
}

TEST_F(MsiexecTest, AFailingInstallLeavesNothing) {
  const fs::path package = Package("1.0.0", {"tool.bin", "missing.txt"});
  EXPECT_EQ(Run({"/i", package.string(), "/qn"}), 1603);
  EXPECT_FALSE(fs::exists(Installed("tool.bin")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
}

TEST_F(MsiexecTest, Refusals) {
  std::ofstream(media_.parent_path() / "not.msi") << "not a package";
  const fs::path package = Package("1.0.0", {"tool.bin"});
  EXPECT_EQ(Run({"/i", (media_.parent_path() / "not.msi").string()}), 1619);
  EXPECT_EQ(Run({"/i"}), 1639);
  EXPECT_EQ(Run({"/z", package.string()}), 1639);
  EXPECT_EQ(Run({"ADDSHORTCUT=TRUE"}), 1639);
  // Another installation holds the lock.
  const fs::path lockPath = platform::KnownFolder(platform::Folder::Run) / "msiexec.lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  EXPECT_EQ(Run({"/i", package.string()}), 1618);
  close(lock);
  EXPECT_EQ(Run({"/i", package.string()}), 0);
}

}  // namespace
