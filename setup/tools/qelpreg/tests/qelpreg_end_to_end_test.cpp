// The setup tools as the installation packages run them, with the real stand-ins (printui through
// rundll32, pnputil, the SETUPAPI module, the spooler) and the device simulator on loopback:
// QelTCPIP adds the device's port, qelpreg installs the printer on it, and a job printed on that
// printer reaches the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "devicesim_testing/queue_job.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/inf_store.h"
#include "platform/launcher.h"
#include "platform/profile.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"

namespace {

namespace fs = std::filesystem;

// The 64-bit models for printui and qelpreg on 6.x; the plain sections for the old family.
constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\nQel=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Qel Laser 5\"=QEL5\r\n"
    "[Models]\r\n\"Qel Laser 5\"=QEL5\r\n"
    "[QEL5.NTamd64]\r\nCopyFiles=QEL5.Files,@qellm.dll\r\nDataSection=Data\r\nAddReg=QEL5.Reg\r\n"
    "LanguageMonitor=\"Qel Monitor,qellm.dll\"\r\n"
    "[QEL5]\r\nCopyFiles=QEL5.Files\r\nDataSection=Data\r\nAddReg=QEL5.Reg\r\n"
    "LanguageMonitor=\"Qel Monitor,qellm.dll\"\r\n"
    "[Data]\r\nDriverFile=qeldrv.dll\r\nConfigFile=qelui.dll\r\nDataFile=qel.gpd\r\nHelpFile=qel.chm\r\n"
    "DefaultDataType=RAW\r\n"
    "[QEL5.Files]\r\nqeldrv.dll\r\nqelui.dll\r\nqel.gpd\r\nqel.chm\r\n"
    "[QEL5.Reg]\r\nHKLM,\"Software\\Qel\",Model,0,\"Qel Laser 5\"\r\n"
    "HKLM,\"Software\\Qel\",Flags,0x00000001,2a,01\r\n"
    "[SourceDisksNames]\r\n1=\"Qel Disk\",qel.cab,,sub\r\n";

const char kJob[] =
    "\x1b%-12345X@PJL JOB NAME=\"Setup\"\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1b"
    "E page\x1b%-12345X";

// PATH with the test programs' folder first, restored afterwards.
class ScopedPath {
 public:
  ScopedPath() : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (platform_testing::BinaryFolder().string() + ":" + old_).c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

std::optional<int> RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  platform::Process process = platform::StartProgram(program, arguments);
  if (!process || !process.Wait()) return std::nullopt;
  return process.ExitCode();
}

struct Driver {
  DWORD version = 0;
  std::string configFile;
};

std::optional<Driver> FindDriver(const std::u16string& environment, const std::u16string& name) {
  DWORD needed = 0, count = 0;
  EnumPrinterDriversW(nullptr, environment.c_str(), 3, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrinterDriversW(nullptr, environment.c_str(), 3, buffer.data(), needed, &needed, &count))
    return std::nullopt;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (drivers[i].pName == name)
      return Driver{drivers[i].cVersion, fs::path(platform::WideToUtf8(drivers[i].pConfigFile)).filename().string()};
  return std::nullopt;
}

// The environment the monitor was added for; nullopt when it is not there.
std::optional<std::u16string> MonitorEnvironment(const std::u16string& name) {
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &count)) return std::nullopt;
  const auto* monitors = reinterpret_cast<const MONITOR_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (monitors[i].pName == name) return std::u16string(monitors[i].pEnvironment);
  return std::nullopt;
}

// The AddReg section's values: the text and the binary one (its flags written in hexadecimal).
// Removed afterwards, so the next install must write them again.
void ExpectRegistryValuesOnce() {
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  std::u16string model;
  EXPECT_EQ(key.ReadString(u"Model", model), 0);
  EXPECT_EQ(model, u"Qel Laser 5");
  BYTE flags[4] = {};
  DWORD type = 0, size = sizeof flags;
  ASSERT_EQ(RegQueryValueExW(key.Get(), u"Flags", nullptr, &type, flags, &size), 0);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::vector<BYTE>(flags, flags + size), (std::vector<BYTE>{0x2a, 0x01}));
  key.Close();
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
}

class SetupToolsEndToEnd : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    media_ = platform_testing::CurrentRoot() / "media";
    fs::create_directories(media_);
    std::ofstream(media_ / "qel.inf", std::ios::binary) << kInf;
    for (const char* file : {"qeldrv.dll", "qelui.dll", "qel.gpd", "qel.chm", "qellm.dll"})
      std::ofstream(media_ / file) << file;
    inf_ = (media_ / "qel.inf").string();
  }

  // QelTCPIP from a folder of its own, beside a portwright.ini whose model section sends RAW to
  // the simulator's port.
  void AddDevicePort() {
    const fs::path folder = platform_testing::CurrentRoot() / "porttool";
    fs::create_directories(folder);
    for (const char* file : {"QelTCPIP", "platform.so"})
      fs::copy_file(platform_testing::BinaryFolder() / file, folder / file);
    std::ofstream(folder / "portwright.ini", std::ios::binary)
        << "[AB12V1]\r\nPROTOCOL=RAW\r\nPORTNUMBER=" << Sim().RawPortNumber() << "\r\nSNMP=No\r\n";
    EXPECT_EQ(RunProgram(folder / "QelTCPIP", {"--name", "127.0.0.1", "--rom", "AB 12 V1.00.00"}), 0);
  }

  std::optional<int> Qelpreg(const std::vector<std::string>& arguments) {
    return RunProgram(platform_testing::BinaryFolder() / "qelpreg", arguments);
  }

  // Prints kJob as a RAW job on `printer` and checks that the device received exactly it.
  void ExpectJobReachesTheDevice(const char16_t* printerName) {
    devicesim::testing::ExpectQueueJobReachesDevice(Sim(), printerName, std::string(kJob, sizeof kJob - 1));
  }

  fs::path media_;
  std::string inf_;
  ScopedPath path_;
};

TEST_F(SetupToolsEndToEnd, InstallPrintUpdateAndUninstallOnVersion6) {
  AddDevicePort();
  // /L only stores the INF; the install then finds it stored under the same name.
  EXPECT_EQ(Qelpreg({"/I", inf_, "/D", "Qel Laser 5", "/L"}), 0x1);
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));
  EXPECT_FALSE(FindDriver(u"Windows x64", u"Qel Laser 5"));
  EXPECT_EQ(Qelpreg({"/I", inf_, "/D", "Qel Laser 5", "/P", "Front Desk", "/O", "IP_127.0.0.1"}), 0x11111);
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem1.inf"));
  const auto driver = FindDriver(u"Windows x64", u"Qel Laser 5");
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->version, 3u);
  EXPECT_EQ(MonitorEnvironment(u"Qel Monitor"), u"Windows x64");
  ExpectRegistryValuesOnce();
  const auto printer = platform_testing::ReadQueueSetup(u"Front Desk");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->port, u"IP_127.0.0.1");
  EXPECT_EQ(printer->driver, u"Qel Laser 5");
  ExpectJobReachesTheDevice(u"Front Desk");

  // The update has pnputil remove the stored copy (moved to another number here) before printui
  // stores it again.
  fs::rename(platform::InfStoreFolder() / "oem0.inf", platform::InfStoreFolder() / "oem7.inf");
  EXPECT_EQ(Qelpreg({"/A", inf_, "/D", "Qel Laser 5"}), 0x1000000);
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem7.inf"));
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));

  EXPECT_EQ(Qelpreg({"/U", inf_, "/D", "Qel Laser 5", "/C"}), 0x4448);
  EXPECT_FALSE(platform_testing::ReadQueueSetup(u"Front Desk"));
  EXPECT_FALSE(FindDriver(u"Windows x64", u"Qel Laser 5"));
  EXPECT_FALSE(MonitorEnvironment(u"Qel Monitor"));
}

// NT 4 and 98 SE: qelpreg writes monitor, AddReg lines, driver and printer itself, for the host's
// own environment; 98 SE with /C also copies the INF into Inf\Other and removes it again.
TEST_F(SetupToolsEndToEnd, OldFamilyInstallsPrintsAndUninstalls) {
  const platform::VersionInfo nt4{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""};
  const platform::VersionInfo win98Se{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""};
  const struct {
    const char* host;
    const platform::VersionInfo& version;
    const char16_t* environment;
    DWORD driverVersion;
    const char* configFile;
    DWORD attributes;
    bool copyInf;
    int installed, removed;
  } cases[] = {
      {"NT 4", nt4, u"Windows NT x86", 2, "qelui.dll", 0x240, false, 0x11110, 0x4440},
      {"98 SE", win98Se, u"Windows 4.0", 1024, "qeldrv.dll", 0xA40, true, 0x11111, 0x4444},
  };
  AddDevicePort();
  const fs::path stored = platform_testing::CurrentRoot() / "Windows" / "Inf" / "Other" / "Qelqel.inf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    ASSERT_TRUE(platform::SetVersionInfo(c.version));
    std::vector<std::string> install{"/I", inf_, "/D", "Qel Laser 5", "/P", "Old Desk", "/O", "IP_127.0.0.1"};
    if (c.copyInf) install.push_back("/C");
    EXPECT_EQ(Qelpreg(install), c.installed);

    const auto driver = FindDriver(c.environment, u"Qel Laser 5");
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->version, c.driverVersion);
    EXPECT_EQ(driver->configFile, c.configFile);
    EXPECT_EQ(MonitorEnvironment(u"Qel Monitor"), c.environment);
    ExpectRegistryValuesOnce();
    const auto printer = platform_testing::ReadQueueSetup(u"Old Desk");
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->port, u"IP_127.0.0.1");
    EXPECT_EQ(printer->attributes, c.attributes);
    ExpectJobReachesTheDevice(u"Old Desk");
    if (c.copyInf) {
      char disk[512] = "";
      GetPrivateProfileStringA("SourceDisksNames", "1", "", disk, sizeof disk, stored.string().c_str());
      EXPECT_EQ(std::string(disk), "Qel Disk,qel.cab,,\"" + media_.string() + "/\"");
    }

    std::vector<std::string> uninstall{"/U", inf_, "/D", "Qel Laser 5"};
    if (c.copyInf) uninstall.push_back("/C");
    EXPECT_EQ(Qelpreg(uninstall), c.removed);
    EXPECT_FALSE(platform_testing::ReadQueueSetup(u"Old Desk"));
    EXPECT_FALSE(FindDriver(c.environment, u"Qel Laser 5"));
    EXPECT_FALSE(MonitorEnvironment(u"Qel Monitor"));
    EXPECT_FALSE(fs::exists(stored));
  }
}

}  // namespace
