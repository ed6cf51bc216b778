// msiexec on packages made with msibuild: what an install puts down and records, its removal,
// the log, a failing install's rollback and the refusals with their exit codes.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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
  // The same for a run that may wait on `fifo`: a writer that comes and goes ends such a wait, and
  // the run counts as failed (-2).
  int RunBounded(std::vector<std::string> arguments, const fs::path& fifo) {
    platform::Process process = platform::StartProgram(platform_testing::BinaryFolder() / "msiexec", arguments);
    if (!process) return -1;
    if (process.WaitFor(std::chrono::seconds(60))) return process.ExitCode().value_or(-1);
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    process.Wait();
    return -2;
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
  static bool Has(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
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

// Names as long as the file system takes install and go again.
TEST_F(MsiexecTest, LongFileNamesInstall) {
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";  // 254 bytes of "é"
  for (const std::string& name :
       {std::string(245, 'a'), std::string(250, 'b'), std::string(251, 'c') + ".txt", accented}) {
    const std::string label = std::to_string(name.size()) + " bytes";
    const fs::path package = Package("1.0.0", {name});
    ASSERT_EQ(Run({"/i", package.string(), "/qn"}), 0) << label;
    EXPECT_EQ(Read(Installed(name)), name + " 1.0.0") << label;
    ASSERT_EQ(Run({"/x", kCode, "/qn"}), 0) << label;
    EXPECT_FALSE(Has(Installed(""))) << label;
    fs::remove_all(media_);
  }
}

// A removal and a rollback remove the folders the installation made, and only those: empty
// folders that were there before stay, however far up.
TEST_F(MsiexecTest, OnlyTheFoldersARunMadeGo) {
  const fs::path root = platform_testing::CurrentRoot();
  const struct {
    const char* name;
    std::vector<std::string> files;  // "missing.txt" fails the run after the first file
    fs::path there;                  // an empty folder before the run
    fs::path installDir;
  } cases[] = {
      {"removal below empty folders", {"tool.bin"}, root / "up" / "empty", root / "up" / "empty" / "new" / "Tervane"},
      {"rollback below empty folders",
       {"tool.bin", "missing.txt"},
       root / "up" / "empty",
       root / "up" / "empty" / "new" / "Tervane"},
      {"removal from a folder that was there", {"tool.bin"}, root / "up" / "Tervane", root / "up" / "Tervane"},
  };
  for (const auto& c : cases) {
    fs::remove_all(root / "up");
    fs::create_directories(c.there);
    const fs::path package = Package("1.0.0", c.files);
    const bool fails = c.files.size() > 1;
    ASSERT_EQ(Run({"/i", package.string(), "/qn", "INSTALLDIR=" + (c.installDir / "").string()}), fails ? 1603 : 0)
        << c.name;
    if (!fails) {
      EXPECT_TRUE(Has(c.installDir / "tool.bin")) << c.name;
      ASSERT_EQ(Run({"/x", kCode, "/qn"}), 0) << c.name;
    }
    EXPECT_FALSE(Has(c.installDir / "tool.bin")) << c.name;
    EXPECT_TRUE(fs::is_directory(c.there)) << c.name;
    EXPECT_EQ(Has(c.installDir), c.installDir == c.there) << c.name;
    EXPECT_FALSE(Has(c.there / "new")) << c.name;
    fs::remove_all(media_);
  }
}

// A run that fails where the installed products are written (the machine's hive cannot be read)
// leaves the products, the product's files and its lists as they were; the same run succeeds once
// the hive is sound again.
TEST_F(MsiexecTest, AFailedProductRecordLeavesTheProductsAsTheyWere) {
  const fs::path hive = platform_testing::CurrentRoot() / "registry" / "machine.hive";
  const fs::path filesList =
      platform_testing::CurrentRoot() / "Windows" / "Installer" / (std::string(kCode) + ".files");
  const fs::path v1 = Package("1.0.0", {"tool.bin"}), v2 = Package("1.1.0", {"tool.bin", "new.bin"});
  const struct {
    const char* name;
    bool installed;  // before the run
    std::vector<std::string> run;
    const char* version;  // what the store says after the run has succeeded; empty for no product
  } cases[] = {
      {"install", false, {"/i", v1.string(), "/qn"}, "1.0.0"},
      {"update", true, {"/i", v2.string(), "/qn", "REINSTALL=ALL"}, "1.1.0"},
      {"removal", true, {"/x", kCode, "/qn"}, ""},
  };
  for (const auto& c : cases) {
    if (!platform::ReadInstalledProducts().empty()) ASSERT_EQ(Run({"/x", kCode, "/qn"}), 0) << c.name;
    if (c.installed) ASSERT_EQ(Run({"/i", v1.string(), "/qn"}), 0) << c.name;
    const std::string store = Read(platform::InstalledProductStorePath());
    const std::string files = Read(filesList);
    const bool had = fs::exists(hive);
    const std::string sound = had ? Read(hive) : "";
    fs::create_directories(hive.parent_path());
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << "damaged";

    EXPECT_EQ(Run(c.run), 1603) << c.name;
    EXPECT_EQ(Read(platform::InstalledProductStorePath()), store) << c.name;
    EXPECT_EQ(Read(filesList), files) << c.name;
    EXPECT_EQ(Has(Installed("tool.bin")), c.installed) << c.name;
    if (c.installed) EXPECT_EQ(Read(Installed("tool.bin")), "tool.bin 1.0.0") << c.name;
    EXPECT_FALSE(Has(Installed("new.bin"))) << c.name;

    if (had)
      std::ofstream(hive, std::ios::binary | std::ios::trunc) << sound;
    else
      fs::remove(hive);
    ASSERT_EQ(Run(c.run), 0) << c.name;
    const auto products = platform::ReadInstalledProducts();
    ASSERT_EQ(products.size(), std::string(c.version).empty() ? 0u : 1u) << c.name;
    if (!products.empty()) EXPECT_EQ(platform::WideToUtf8(products[0].version), c.version) << c.name;
  }
}

TEST_F(MsiexecTest, Refusals) {
  std::ofstream(media_.parent_path() / "not.msi") << "not a package";
  const fs::path package = Package("1.0.0", {"tool.bin"});
  EXPECT_EQ(Run({"/i", (media_.parent_path() / "not.msi").string()}), 1619);
  EXPECT_EQ(Run({"/i"}), 1639);
  EXPECT_EQ(Run({"/z", package.string()}), 1639);
  EXPECT_EQ(Run({"ADDSHORTCUT=TRUE"}), 1639);
  // Only a regular file is opened as a package: a FIFO is refused at once, so it holds no lock.
  const fs::path fifo = media_.parent_path() / "fifo.msi";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(media_.parent_path() / "folder.msi");
  for (const fs::path& odd : {fifo, media_.parent_path() / "folder.msi", fs::path("/dev/null")}) {
    EXPECT_EQ(RunBounded({"/i", odd.string(), "/qn"}, fifo), 1619) << odd;
    EXPECT_EQ(RunBounded({"/x", odd.string(), "/qn"}, fifo), 1619) << odd;
  }
  // Another installation holds the lock.
  const fs::path lockPath = platform::KnownFolder(platform::Folder::Run) / "msiexec.lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  EXPECT_EQ(Run({"/i", package.string()}), 1618);
  close(lock);
  EXPECT_EQ(Run({"/i", package.string()}), 0);
}

}  // namespace
