// The engine on the test medium, end to end on a fresh root: msiexec installs module 1's package,
// whose actions have QelTCPIP add the device's port and qelpreg the driver and printer (the
// interface module giving it its PrinterGUID), a RAW job on that printer reaches the simulator,
// and the same package again, a newer one, a failing one, a removal and a restart request come
// back to the module manager as a user's installation would.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "devicesim_testing/queue_job.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/installed_products.h"
#include "platform/paths.h"
#include "platform/registry_key.h"
#include "platform/service_control.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/scoped_env.h"
#include "platform_testing/spooler_ports.h"
#include "rollout/media_lookups.h"
#include "rollout/module_manager.h"
#include "rollout/msi_product_store.h"
#include "rollout_medium/medium.h"

extern char** environ;

namespace rollout {
namespace {

namespace fs = std::filesystem;

// What `ldd` prints for a module: the system loader's resolution of its libraries.
std::string LoaderListing(const fs::path& module) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = "ldd", path = module.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "ldd", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  if (started == 0) waitpid(pid, nullptr, 0);
  return text;
}

bool IsElf(const fs::path& path) {
  char magic[4] = {};
  std::ifstream(path, std::ios::binary).read(magic, 4);
  return magic[0] == 0x7f && std::string_view(magic + 1, 3) == "ELF";
}

const char kJob[] =
    "\x1b%-12345X@PJL JOB NAME=\"Medium\"\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1b"
    "E page\x1b%-12345X";

// The port of the print queue `name`; nullopt without the queue.
std::optional<std::u16string> PrinterPort(const char16_t* name) {
  const auto setup = platform_testing::ReadQueueSetup(name);
  return setup ? std::optional(setup->port) : std::nullopt;
}

// A printer data value as text (REG_SZ), empty when it is missing.
std::u16string PrinterText(const char16_t* printerName, const char16_t* value) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, nullptr)) return {};
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, value, &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  if (needed == 0 || GetPrinterDataW(printer, value, &type, bytes.data(), needed, &needed) != 0) bytes.clear();
  ClosePrinter(printer);
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text.substr(0, text.find(u'\0'));
}

bool HasDriver(const char16_t* environment) {
  DWORD needed = 0, count = 0;
  EnumPrinterDriversW(nullptr, environment, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrinterDriversW(nullptr, environment, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (std::u16string(drivers[i].pName) == rollout_testing::kMediumDriver) return true;
  return false;
}

class MediumInstallTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    ASSERT_TRUE(platform::SetVersionInfo(kWindows7));
    medium_ = rollout_testing::CopyMedium();
    rollout_testing::WriteRawPort(medium_, Sim().RawPortNumber());
    old_ = fs::current_path();
    fs::current_path(medium_);
    ASSERT_EQ(config_.Load(u"setting.ini"), S_OK);
    choices_.LoadDefaults();
    choices_.ApplySetting();
    ASSERT_EQ(choices_.connection, 1);
    manager_ = std::make_unique<CInstallerModuleManager>(config_, devices_, choices_, lookups_, store_);
  }
  void TearDown() override {
    fs::current_path(old_);
    SimulatorFixture::TearDown();
  }

  DWORD State(int id) {
    EXPECT_EQ(manager_->BuildModuleLists(nullptr, 100), S_OK);
    const auto record = manager_->NetworkList().Record(id);
    return record ? record->productState : 0xFFFFFFFF;
  }
  DWORD ExitCode(int id) { return manager_->NetworkList().Record(id)->exitCode; }
  fs::path InstallFolder(const char* name) const {
    return platform::KnownFolder(platform::Folder::ProgramFiles) / "Tervane" / name;
  }

  // Prints kJob as a RAW job on `printer` and checks that the device received exactly it.
  void ExpectJobReachesTheDevice(const char16_t* printerName) {
    devicesim::testing::ExpectQueueJobReachesDevice(Sim(), printerName, std::string(kJob, sizeof kJob - 1));
  }

  inline static const platform::VersionInfo kWindows7{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""};

  platform_testing::ScopedEnv path_{
      "PATH", platform_testing::BinaryFolder().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
  fs::path medium_, old_;
  CConfigFileHandler config_;
  DeviceSelection devices_{config_};
  LanguageSelection language_{config_};
  OSSelection os_{config_};
  InstallChoices choices_{devices_, config_};
  MediaLookups lookups_{config_, devices_, language_, os_};
  MsiLibrary msi_;
  MsiProductStore store_{msi_};
  std::unique_ptr<CInstallerModuleManager> manager_;
};

TEST_F(MediumInstallTest, Module1InstallsPrintsUpdatesAndRemoves) {
  ASSERT_EQ(State(1), 0u);
  ASSERT_EQ(manager_->NetworkList().GetSelected(1), 1);
  EXPECT_EQ(manager_->InstallModule(1, choices_), 1);
  EXPECT_EQ(ExitCode(1), 0u);
  EXPECT_TRUE(manager_->CheckInstallResults(manager_->NetworkList(), nullptr));
  EXPECT_TRUE(fs::exists(InstallFolder("QX7100 GDI") / "qx71xpui.so"));
  EXPECT_TRUE(fs::exists(InstallFolder("QX7100 GDI") / "platform.so"));
  EXPECT_TRUE(platform_testing::HasPort(u"IP_127.0.0.1"));
  EXPECT_TRUE(HasDriver(u"Windows x64"));
  EXPECT_EQ(PrinterPort(rollout_testing::kMediumDriver), u"IP_127.0.0.1");
  EXPECT_EQ(PrinterText(rollout_testing::kMediumDriver, u"PrinterGUID").size(), 38u);

  // The model's setting actions: a registry value, a printer data value, the printer's new name.
  EXPECT_EQ(devices_.ApplySettingActions(1, rollout_testing::kMediumDriver), S_OK);
  platform::RegistryKey key;
  std::u16string written;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Tervane\\Medium"), ERROR_SUCCESS);
  EXPECT_EQ(key.ReadString(u"Printer", written), ERROR_SUCCESS);
  EXPECT_EQ(written, rollout_testing::kMediumDriver);
  EXPECT_FALSE(PrinterPort(rollout_testing::kMediumDriver));
  EXPECT_EQ(PrinterText(rollout_testing::kMediumPrinter, u"MediumPlace"), u"Front desk");
  ExpectJobReachesTheDevice(rollout_testing::kMediumPrinter);

  // The same package again is installed; a newer one is an update that keeps the product code.
  EXPECT_EQ(State(1), 1u);
  rollout_testing::UseVariant(medium_, "gdi-newer", "GDI");
  EXPECT_EQ(State(1), 4u);
  EXPECT_EQ(manager_->InstallOrUpdateModule(1, choices_), 1);
  EXPECT_EQ(ExitCode(1), 0u);
  EXPECT_EQ(State(1), 1u);
  const std::vector<platform::InstalledProduct> products = platform::ReadInstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].productCode, rollout_testing::kGdiProductCode);
  EXPECT_EQ(products[0].version, u"1.1.0");
  ExpectJobReachesTheDevice(rollout_testing::kMediumPrinter);

  EXPECT_EQ(manager_->UninstallModule(1, choices_), 1);
  EXPECT_EQ(State(1), 0u);
  EXPECT_FALSE(fs::exists(InstallFolder("QX7100 GDI")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
  EXPECT_FALSE(PrinterPort(rollout_testing::kMediumPrinter));
  EXPECT_FALSE(HasDriver(u"Windows x64"));
}

// Windows 2000 is 32-bit: the driver goes in for "Windows NT x86", and its removal comes after the
// spooler service's stop and start.
TEST_F(MediumInstallTest, OnWindows2000TheDriverIsRemovedAfterTheSpoolersRestart) {
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, u""}));
  ASSERT_EQ(State(1), 0u);
  EXPECT_EQ(manager_->InstallModule(1, choices_), 1);
  EXPECT_EQ(ExitCode(1), 0u);
  EXPECT_TRUE(HasDriver(u"Windows NT x86"));
  EXPECT_EQ(PrinterPort(rollout_testing::kMediumDriver), u"IP_127.0.0.1");
  EXPECT_EQ(manager_->UninstallModule(1, choices_), 1);
  EXPECT_EQ(State(1), 0u);
  EXPECT_FALSE(HasDriver(u"Windows NT x86"));
  EXPECT_FALSE(PrinterPort(rollout_testing::kMediumDriver));
  EXPECT_EQ(platform::SpoolerServiceState(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(MediumInstallTest, AFailingActionLeavesNothing) {
  rollout_testing::UseVariant(medium_, "gdi-failing", "GDI");
  ASSERT_EQ(State(1), 0u);
  EXPECT_EQ(manager_->InstallModule(1, choices_), 1);  // started and finished
  EXPECT_EQ(ExitCode(1), 1603u);
  EXPECT_FALSE(manager_->CheckInstallResults(manager_->NetworkList(), nullptr));
  EXPECT_FALSE(fs::exists(InstallFolder("QX7100 GDI")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
  EXPECT_FALSE(PrinterPort(rollout_testing::kMediumDriver));
}

TEST_F(MediumInstallTest, ARestartRequestReachesTheResultCheck) {
  rollout_testing::UseVariant(medium_, "watchpost-reboot", "WATCHPOST");
  ASSERT_EQ(State(14), 0u);
  EXPECT_EQ(manager_->InstallModule(14, choices_), 1);
  EXPECT_EQ(ExitCode(14), 3010u);
  int reboot = 0;
  EXPECT_TRUE(manager_->CheckInstallResults(manager_->NetworkList(), &reboot));
  EXPECT_EQ(reboot, 1);
}

// Every program and library of modules 11, 12 and 14 finds the suite libraries it links beside it
// where msiexec put it, as the system's loader resolves them: none is missing, none is the build's.
TEST_F(MediumInstallTest, InstalledModulesFindTheirLibrariesBesideThem) {
  for (int id : {11, 12, 14}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(State(id), 0u);
    manager_->NetworkList().SetSelected(id, 1);  // the fax driver is not in the typical selection
    EXPECT_EQ(manager_->InstallModule(id, choices_), 1);
    EXPECT_EQ(manager_->NetworkList().WasProcessed(id), 1);
    EXPECT_EQ(ExitCode(id), 0u);
  }
  const std::vector<platform::InstalledProduct> products = platform::ReadInstalledProducts();
  ASSERT_EQ(products.size(), 3u);
  int modules = 0;
  for (const platform::InstalledProduct& product : products) {
    const auto main = std::find_if(product.components.begin(), product.components.end(),
                                   [](const platform::InstalledComponent& c) { return !c.keyPath.empty(); });
    ASSERT_NE(main, product.components.end());
    const fs::path folder = fs::path(platform::WideToUtf8(main->keyPath)).parent_path();
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!IsElf(entry.path())) continue;
      ++modules;
      SCOPED_TRACE(entry.path().string());
      std::istringstream listing(LoaderListing(entry.path()));
      for (std::string line; std::getline(listing, line);) {
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
        const std::size_t arrow = line.find(" => ");
        if (arrow == std::string::npos) continue;
        const std::string name = line.substr(line.find_first_not_of(" \t"), arrow - line.find_first_not_of(" \t"));
        if (!fs::exists(platform_testing::BinaryFolder() / name)) continue;  // a system library
        const std::string resolved = line.substr(arrow + 4, line.find(" (") - arrow - 4);
        EXPECT_EQ(fs::path(resolved).parent_path(), folder) << line;
      }
    }
  }
  EXPECT_GE(modules, 7);
}

}  // namespace
}  // namespace rollout
