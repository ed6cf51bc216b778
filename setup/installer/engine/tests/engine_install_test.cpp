// The module manager on the real pieces: the media's packages found by the file manager, their
// products told by Windows Installer's store, and msiexec really installing, updating and
// removing them on the test's root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "media_fixture.h"
#include "platform/installed_products.h"
#include "platform/paths.h"
#include "platform_testing/msi_package.h"
#include "rollout/installer.h"
#include "rollout/media_lookups.h"
#include "rollout/module_manager.h"
#include "rollout/msi_product_store.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Both versions of the package carry this code, so the newer one counts as an update of the same
// product and not as a second product.
constexpr char kCode[] = "{6A1B2C3D-0000-4000-8000-00000000B014}";

// PATH with the suite's programs first, where the runner looks msiexec up.
class ScopedPath {
 public:
  // getenv gives null when PATH is not set, and a std::string must not be built from null, hence
  // the test. The suite's folder goes first so that its msiexec wins over any other on the path.
  ScopedPath() : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (platform_testing::BinaryFolder().string() + ":" + old_).c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

class EngineInstallTest : public rollout_testing::MediaTest {
 protected:
  // LoadMedia must come first, because the lines after it dereference the device, language and
  // system it sets up. The choices and the lookups must in turn exist before the manager that is
  // built on them.
  void SetUp() override {
    MediaTest::SetUp();
    LoadMedia(
        u"[Language]\nEN=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=1\n"
        u"[MM]\n13=\n14=w.msi,1\n[OS]\nVista=VI\nX64=X64F\n[Vendor]\nPrefix=tav\n");
    choices_ = std::make_unique<InstallChoices>(*device_, config_);
    choices_->connection = 1;
    // Target("") ends in a slash, since joining an empty name to a path adds one. The
    // InstallLocation expected later has the same ending.
    choices_->SetNetworkInstallFolder(platform::Utf8ToWide(Target("").string()).c_str());
    media_lookups_ = std::make_unique<MediaLookups>(config_, *device_, *language_, *os_);
    manager_ = std::make_unique<CInstallerModuleManager>(config_, *device_, *choices_, *media_lookups_, store_);
  }
  // The name missing.txt is listed in the package's tables, but no such file is written beside it,
  // and this is how a test gets a package that cannot be installed. Calling again with another
  // version rebuilds w.msi in the same folder.
  void PutPackage(const std::string& version, std::vector<std::string> files) {
    const fs::path folder = Folder("Package/EN/DevF/WATCHPOST");
    for (const std::string& file : files)
      if (file != "missing.txt") std::ofstream(folder / file) << file << " " << version;
    ASSERT_TRUE(platform_testing::BuildMsiPackage(
        folder / "w.msi",
        {{"ProductCode", kCode}, {"ProductVersion", version}, {"ProductLanguage", "1033"}, {"ProductName", "Watch"}},
        platform_testing::MsiFileTables("Watch", files, "{6A1B2C3D-0000-4000-8000-00000000C014}")));
  }
  fs::path Target(const std::string& name) const { return platform_testing::CurrentRoot() / "Programs" / name; }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Needs BuildModuleLists to have run, as module 14 has no record before that. The tests meet 0
  // for not installed, 1 for installed and 4 for a newer package on the media.
  DWORD State() { return manager_->NetworkList().Record(14)->productState; }

  // Members are built in this order and destroyed in reverse: the store needs msi_ ready before
  // it, the manager goes before the store it uses, and PATH is restored last.
  ScopedPath path_;
  MsiLibrary msi_;
  MsiProductStore store_{msi_};
  std::unique_ptr<InstallChoices> choices_;
  std::unique_ptr<MediaLookups> media_lookups_;
  std::unique_ptr<CInstallerModuleManager> manager_;
};

TEST_F(EngineInstallTest, InstallsUpdatesAndRemovesAModule) {
  PutPackage("1.0.0", {"watch.bin"});
  ASSERT_EQ(manager_->BuildModuleLists(nullptr, 100), S_OK);
  ASSERT_EQ(manager_->NetworkList().GetSelected(14), 1);
  // Module 13 has an empty file name, so there is nothing to run, and this counts as success.
  EXPECT_EQ(manager_->InstallModule(13, *choices_), 1);
  EXPECT_EQ(manager_->InstallModule(14, *choices_), 1);
  EXPECT_EQ(Read(Target("watch.bin")), "watch.bin 1.0.0");
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(manager_->NetworkList().Record(14)->exitCode, 0u);
  EXPECT_TRUE(manager_->CheckInstallResults(manager_->NetworkList(), nullptr));
  EXPECT_EQ(msi_.GetUninstallValue(media_lookups_->FindPackage(u"w.msi", u"WATCHPOST"), u"InstallLocation"),
            platform::Utf8ToWide(Target("").string()));
  // The lookup above worked on w.msi, so its database is closed before the next step rewrites that
  // file.
  msi_.CloseDatabase();

  // A newer package on the media updates the product in place, keeping its code.
  PutPackage("1.1.0", {"watch.bin"});
  // The state is worked out when the lists are built, so they are built again to notice version
  // 1.1.0 on the media.
  ASSERT_EQ(manager_->BuildModuleLists(nullptr, 100), S_OK);
  EXPECT_EQ(State(), 4u);
  EXPECT_EQ(manager_->InstallOrUpdateModule(14, *choices_), 1);
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(Read(Target("watch.bin")), "watch.bin 1.1.0");
  // One entry with the same code shows that the update replaced the installed version instead of
  // adding another beside it.
  ASSERT_EQ(platform::ReadInstalledProducts().size(), 1u);
  EXPECT_EQ(platform::ReadInstalledProducts()[0].productCode, platform::Utf8ToWide(kCode));

  EXPECT_EQ(manager_->UninstallModule(14, *choices_), 1);
  EXPECT_EQ(State(), 0u);
  EXPECT_FALSE(fs::exists(Target("watch.bin")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
}

TEST_F(EngineInstallTest, AFailingPackageLeavesNothing) {
  PutPackage("1.0.0", {"watch.bin", "missing.txt"});
  ASSERT_EQ(manager_->BuildModuleLists(nullptr, 100), S_OK);
  EXPECT_EQ(manager_->InstallModule(14, *choices_), 1);  // started and finished
  // 1603 is Windows Installer's code for a fatal error during installation. The return value of
  // InstallModule only tells that msiexec ran, so the failure has to be read from the exit code or
  // from CheckInstallResults.
  EXPECT_EQ(manager_->NetworkList().Record(14)->exitCode, 1603u);
  EXPECT_FALSE(manager_->CheckInstallResults(manager_->NetworkList(), nullptr));
  // The file watch.bin was there to be copied, so its absence shows that the failed installation
  // was undone as a whole.
  EXPECT_FALSE(fs::exists(Target("watch.bin")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
}

TEST_F(EngineInstallTest, OptionFolderWithAPackageAndThenASetupProgram) {
  const fs::path folder = Folder("Option/EN/DevF/ANSWERBACK");
  std::ofstream(folder / "answer.bin") << "answer";
  ASSERT_TRUE(platform_testing::BuildMsiPackage(
      folder / "answerback.msi", {{"ProductCode", kCode}, {"ProductVersion", "2.0"}, {"ProductLanguage", "1033"}},
      platform_testing::MsiFileTables("Answer", {"answer.bin"}, "{6A1B2C3D-0000-4000-8000-00000000C099}")));
  COptionManager options(*media_lookups_, MakeOptionInstaller);
  options.Build();
  ASSERT_EQ(options.Options().size(), 1u);
  // The reference points into the manager's current list. The later Build makes that list anew, so
  // the installer is fetched again there instead of being kept.
  OptionInstaller& package = *options.Options()[0].installer;
  // A second run after the first has ended installs the same package again.
  for (int run = 0; run < 2; ++run) {
    // Run only starts the program, so the loop waits for it to end before the installed file is
    // read and before the next run starts.
    ASSERT_EQ(package.Run(), 1) << run;
    while (package.IsRunning()) std::this_thread::yield();
    EXPECT_EQ(Read(platform::KnownFolder(platform::Folder::ProgramFiles) / "Answer" / "answer.bin"), "answer");
  }
  EXPECT_EQ(platform::ReadInstalledProducts().size(), 1u);

  // A setup program beside the package is preferred; "setup.exe" starts the program "setup", as
  // every program name does here.
  const fs::path marker = platform_testing::CurrentRoot() / "setup-ran";
  for (const char* name : {"setup.exe", "setup"}) {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is made executable and started.
    std::ofstream(folder / name) << "#!/bin/sh\necho ran > '" << marker.string() << "'\n";
    fs::permissions(folder / name, fs::perms::owner_all);
  }
  options.Build();
  ASSERT_EQ(options.Options().size(), 1u);
  OptionInstaller& setup = *options.Options()[0].installer;
  ASSERT_EQ(setup.Run(), 1);
  while (setup.IsRunning()) std::this_thread::yield();
  // The marker is written only by the script, so its content proves that the setup program ran and
  // not the package, which is still in the folder.
  EXPECT_EQ(Read(marker), "ran\n");
}

}  // namespace
}  // namespace rollout
