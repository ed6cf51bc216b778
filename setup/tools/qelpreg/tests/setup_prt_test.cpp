/*
 * Exercises the setup class directly, below the command line: drivers, printers and language
 * monitors are installed and removed through the spooler, and the printui commands are recorded by
 * a scripted runner. Each test parses the shared INF for a system code and model, gives the same
 * code to CSetupPrt, and then reads the result back with the spooler's own calls rather than
 * through the class under test. Monitor, driver and printer are installed in that order and
 * removed in reverse. The log object is shared by the whole process, so a test that opens it must
 * switch it off again.
 */
#include "setup_prt.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include <fstream>

#include "platform/file_share.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "qel_inf_fixture.h"
#include "qelpreg_log.h"

namespace {

using namespace qelpreg;
namespace fs = std::filesystem;

// Turns a null pointer into an empty string, so a field the spooler leaves unset can be compared
// with "" instead of being dereferenced.
std::string Narrow(LPCWSTR text) { return text ? platform::WideToUtf8(text) : std::string(); }

// Holds its own copies of the strings, because the spooler's record points into a buffer that is
// gone once InstalledDriver returns. Paths are cut to the file name, which keeps the expected
// values free of the driver folder.
struct Driver {
  DWORD version = 0;
  std::string driverPath, configFile, helpFile, monitor, dataType;
};

// Returns nullopt both when the enumeration fails and when no driver has exactly this name, case
// included, in the given environment.
std::optional<Driver> InstalledDriver(const std::string& name, const char16_t* environment) {
  DWORD needed = 0, count = 0;
  // This first call is meant to fail; it only reports the size needed.
  EnumPrinterDriversW(nullptr, environment, 3, nullptr, 0, &needed, &count);
  // The extra byte keeps the buffer from being empty when there are no drivers and needed is 0.
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrinterDriversW(nullptr, environment, 3, buffer.data(), needed, &needed, &count)) return std::nullopt;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (Narrow(drivers[i].pName) == name)
      return Driver{drivers[i].cVersion,
                    fs::path(Narrow(drivers[i].pDriverPath)).filename(),
                    fs::path(Narrow(drivers[i].pConfigFile)).filename(),
                    fs::path(Narrow(drivers[i].pHelpFile)).filename(),
                    Narrow(drivers[i].pMonitorName),
                    Narrow(drivers[i].pDefaultDataType)};
  return std::nullopt;
}

// Returns nullopt when the printer cannot be opened, so tests also use it to ask whether a printer
// exists. An existing printer gives true even if its attributes are 0, since the optional is
// tested and not the number.
std::optional<DWORD> PrinterAttributes(const std::string& name) {
  const std::u16string wide = platform::Utf8ToWide(name);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(wide.c_str(), &printer, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  GetPrinterW(printer, 2, buffer.data(), needed, &needed);
  // The handle can be closed before the attributes are read, because the record is in our own
  // buffer.
  ClosePrinter(printer);
  return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Attributes;
}

class SetupPrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (platform_testing::CurrentRoot() / "qel.inf").string();
    std::ofstream(path_, std::ios::binary) << kQelInf;
  }
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
  // parse the caller still gets the object and goes on with it.
  CParseInf Parse(DWORD code, const std::string& model) {
    CParseInf inf;
    EXPECT_TRUE(inf.ParseInf(path_, code, model));
    return inf;
  }
  std::string path_;
};

// Driver record and printer attributes by system family, with and without a language monitor.
TEST_F(SetupPrtTest, InstallsDriverAndPrinterByFamily) {
  const platform::VersionInfo nt4{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""};
  const platform::VersionInfo win98Se{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""};
  // One row for each system code. An empty monitor skips the monitor steps, and attributes of 0
  // skip the printer steps. The rows with a monitor expect 0xA40, which is 0x240 plus 0x800,
  // except on NT 4, where it stays 0x240. On 98 SE the config file is the driver file, although
  // the INF names qelui.dll.
  struct Case {
    DWORD code;
    std::optional<platform::VersionInfo> host;  // the spooler's version; none: the default 6.1 x64
    const char* model;
    const char16_t* environment;
    DWORD version;
    const char* configFile;
    const char* monitor;
    DWORD attributes;
  } cases[] = {
      {0xA10, std::nullopt, "Qel Laser 5", u"Windows x64", 3, "qelui.dll", "Qel Monitor", 0xA40},
      {0xE10, std::nullopt, "Qel Plain", u"Windows x64", 3, "qelui.dll", "", 0x240},
      // The spooler's printers take drivers of its own environment only: a driver alone here.
      {0x210, std::nullopt, "Qel Plain", u"Windows NT x86", 3, "qelui.dll", "", 0},
      {0x202, nt4, "Qel Laser 5", u"Windows NT x86", 2, "qelui.dll", "Qel Monitor", 0x240},
      {0x108, win98Se, "Qel Laser 5", u"Windows 4.0", 1024, "qeldrv.dll", "Qel Monitor", 0xA40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A version once set stays for the following rows. Rows that want the default host must
    // therefore come before the first row that sets one.
    if (c.host) {
      ASSERT_TRUE(platform::SetVersionInfo(*c.host));
    }
    const CParseInf inf = Parse(c.code, c.model);
    CSetupPrt setup(c.code);
    if (*c.monitor) {
      ASSERT_TRUE(setup.InstallLanguageMonitor(c.monitor, "qellm.dll"));
    }
    ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
    // The rows share one spooler, so each needs a printer name of its own: 0xA10 gives "P 2576".
    const std::string printer = std::string("P ") + std::to_string(c.code);
    if (c.attributes) {
      ASSERT_TRUE(setup.InstallPrinter(&inf, "", printer));
    }
    const auto driver = InstalledDriver(c.model, c.environment);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->version, c.version);
    EXPECT_EQ(driver->driverPath, "qeldrv.dll");
    EXPECT_EQ(driver->configFile, c.configFile);
    EXPECT_EQ(driver->helpFile, "qel.chm");
    EXPECT_EQ(driver->monitor, c.monitor);
    EXPECT_EQ(driver->dataType, "RAW");
    // Again: "already installed" and "already exists" count as success.
    EXPECT_TRUE(setup.InstallPrinterDriver(&inf));
    // The attributes are read before the second InstallPrinter call, so they are those of the
    // first one.
    if (c.attributes) {
      EXPECT_EQ(PrinterAttributes(printer), c.attributes);
      EXPECT_TRUE(setup.InstallPrinter(&inf, "", printer));
    }
    if (*c.monitor) {
      EXPECT_TRUE(setup.InstallLanguageMonitor(c.monitor, "qellm.dll"));
    }
  }
  // A null INF or an empty monitor name must come back as a plain failure.
  CSetupPrt setup(0xA10);
  EXPECT_FALSE(setup.InstallPrinterDriver(nullptr));
  EXPECT_FALSE(setup.InstallPrinter(nullptr, "", ""));
  EXPECT_FALSE(setup.InstallLanguageMonitor("", "qellm.dll"));
}

TEST_F(SetupPrtTest, UninstallsPrintersOfTheDriverThenDriverAndMonitor) {
  CSetupPrt setup(0xA10);
  EXPECT_TRUE(setup.UninstallPrinter("Qel Laser 5"));  // no printers at all
  const CParseInf inf = Parse(0xA10, "Qel Laser 5");
  ASSERT_TRUE(setup.InstallLanguageMonitor("Qel Monitor", "qellm.dll"));
  ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
  ASSERT_TRUE(setup.InstallPrinter(&inf, "", "First"));
  ASSERT_TRUE(setup.InstallPrinter(&inf, "", "Second"));
  // Matching no printer is still a success, so the return value alone does not show that anything
  // was deleted; the next line checks that the printer is still there.
  EXPECT_TRUE(setup.UninstallPrinter("qel laser 5"));  // the driver name matches with its case only
  EXPECT_TRUE(PrinterAttributes("First"));
  // One call removes every printer that uses the driver, here both.
  EXPECT_TRUE(setup.UninstallPrinter("Qel Laser 5"));
  EXPECT_FALSE(PrinterAttributes("First"));
  EXPECT_FALSE(PrinterAttributes("Second"));

  // The printers had to go first: Windows does not delete a driver that a printer still uses.
  EXPECT_TRUE(setup.UninstallPrinterDriverEx("Qel Laser 5"));
  EXPECT_FALSE(InstalledDriver("Qel Laser 5", u"Windows x64"));
  EXPECT_TRUE(setup.UninstallPrinterDriverEx("Qel Laser 5"));  // not installed: success
  EXPECT_TRUE(setup.UninstallPrinterDriver("Qel Laser 5"));

  const fs::path system = platform::KnownFolder(platform::Folder::System);
  // Stands for the monitor's DLL, so that its removal along with the monitor can be seen.
  std::ofstream(system / "qellm.dll") << "x";
  std::ofstream(platform_testing::CurrentRoot() / "keep.dll") << "x";
  EXPECT_TRUE(setup.UninstallLanguageMonitor("Qel Monitor", "qellm.dll"));
  EXPECT_FALSE(fs::exists(system / "qellm.dll"));
  // A DLL name from the INF that leaves the system folder deletes nothing.
  ASSERT_TRUE(setup.InstallLanguageMonitor("Qel Monitor", "../keep.dll"));
  // The monitor is removed and the call succeeds even though the DLL is left where it is.
  EXPECT_TRUE(setup.UninstallLanguageMonitor("Qel Monitor", "../keep.dll"));
  EXPECT_TRUE(fs::exists(platform_testing::CurrentRoot() / "keep.dll"));
  EXPECT_TRUE(setup.UninstallLanguageMonitor("Qel Monitor", ""));  // unknown monitor: success
}

TEST_F(SetupPrtTest, CommandsGetEachValueAsItsOwnArgument) {
  // Records each request and answers 0 without starting a program. CommandInstall therefore
  // succeeds here with no printer installed; checking what was left is up to the app.
  platform::ScriptedRunner runner(0);
  platform::ScopedRunner scoped(runner);
  const fs::path logPath = platform::KnownFolder(platform::Folder::Temp) / "qelpreg.log";
  // The log opens only a file that already exists, so it is created empty before Open.
  std::ofstream(logPath).flush();
  Log().Open("qelpreg");
  const CParseInf inf = Parse(0x208, "Qel Laser 5");
  CSetupPrt setup(0x208);  // XP: no driver store
  // A quote, blanks and something that looks like a switch: split at any of them, the name would
  // turn into further printui arguments.
  const std::string printer = "Front \" /x Desk";
  ASSERT_TRUE(setup.CommandInstall(&inf, "IP_127.0.0.1", printer));
  // The log shows the command as a Windows command line that splits back into those arguments.
  std::ifstream in(logPath, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only values with blanks or quotes are quoted in the log. The printer name appears as "Front \"
  // /x Desk", while the port and the INF path stay bare.
  EXPECT_NE(
      log.find("] CSetupPrt::CommandInstall Command=printui.dll,PrintUIEntry /z /if /b \"Front \\\" /x Desk\" /f " +
               path_ + " /r IP_127.0.0.1 /m \"Qel Laser 5\"\r\n"),
      std::string::npos)
      << log;
  // With the file gone, opening again finds nothing to write to, which switches the shared log off
  // for the tests that follow.
  fs::remove(logPath);
  Log().Open("qelpreg");  // off again
  ASSERT_TRUE(setup.CommandUpdate(&inf));
  EXPECT_FALSE(setup.DeleteDriverStore(path_));  // "not supported OS"
  const auto requests = runner.Requests();
  // Two requests, the install and the update: the refused store removal started nothing.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].program, "RUNDLL32");
  EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"printui.dll,PrintUIEntry", "/z", "/if", "/b", printer,
                                                             "/f", path_, "/r", "IP_127.0.0.1", "/m", "Qel Laser 5"}));
  // The update passes no printer and no port, as it concerns the driver alone.
  EXPECT_EQ(requests[1].arguments,
            (std::vector<std::string>{"printui.dll,PrintUIEntry", "/ia", "/f", path_, "/m", "Qel Laser 5"}));
  EXPECT_FALSE(setup.CommandInstall(nullptr, "", ""));

  runner.SetAnswer([](const platform::LaunchRequest&) { return std::nullopt; });
  EXPECT_FALSE(setup.CommandInstall(&inf, "IP_127.0.0.1", printer));  // could not start
}

TEST_F(SetupPrtTest, UpdateStopsWhileTheHelpFileCannotBeWritten) {
  const CParseInf inf = Parse(0xA10, "Qel Laser 5");
  CSetupPrt setup(0xA10);
  ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
  // The path comes from the installed driver's record, so the driver must be installed first. The
  // install leaves no file there, which the copy below relies on, since copy_file fails if the
  // target exists.
  std::string help;
  ASSERT_TRUE(setup.GetHelpPath("Qel Laser 5", help));
  ASSERT_EQ(fs::path(help).filename(), "qel.chm");
  // A help file held by a running program cannot be opened for writing, even by root.
  fs::copy_file("/bin/sleep", help);
  fs::permissions(help, fs::perms::owner_all);
  pid_t viewer = 0;
  char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
  ASSERT_EQ(posix_spawn(&viewer, help.c_str(), nullptr, nullptr, argv, environ), 0);
  platform::ScriptedRunner runner(0);
  platform::ScopedRunner scoped(runner);
  // Between starting the viewer and killing it there are only EXPECT checks, so a failure here
  // cannot skip the kill.
  EXPECT_FALSE(setup.CommandUpdate(&inf));
  EXPECT_TRUE(runner.Requests().empty());
  kill(viewer, SIGKILL);
  // Waits until the process is really gone. Otherwise the file could still be busy, and the next
  // refusal would not be due to the share lock.
  waitpid(viewer, nullptr, 0);
  {
    // Nor one another handle holds without write sharing.
    std::error_code error;
    // The lock lasts until the end of this block; its release is what lets the update below
    // succeed.
    const auto held = platform::FileShareLock::Take(help, error);
    ASSERT_TRUE(held.has_value()) << error.message();
    EXPECT_FALSE(setup.CommandUpdate(&inf));
    EXPECT_TRUE(runner.Requests().empty());
  }
  EXPECT_TRUE(setup.CommandUpdate(&inf));
  // Vista without a stored INF: no pnputil, only printui.
  ASSERT_EQ(runner.Requests().size(), 1u);
  EXPECT_EQ(runner.Requests()[0].program, "RUNDLL32");
}

}  // namespace

namespace {

// A help file another driver still names stays, and is deleted at the next start of the system.
TEST_F(SetupPrtTest, HelpFileLeftBehindIsDeletedAtTheNextStart) {
  CSetupPrt setup(0xA10);
  // Both models use the same data section, so both driver records name qel.chm and removing one
  // leaves the other still using it.
  for (const char* model : {"Qel Laser 5", "Qel Plain"}) {
    const CParseInf inf = Parse(0xA10, model);
    ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
  }
  std::string help;
  ASSERT_TRUE(setup.GetHelpPath("Qel Laser 5", help));
  std::ofstream(help) << "help";
  // Leaving the help file behind does not make the removal fail.
  ASSERT_TRUE(setup.UninstallPrinterDriverEx("Qel Laser 5"));
  EXPECT_TRUE(fs::exists(help));
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager"), 0);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, nullptr, &size), 0);
  // The size is in bytes, so it is halved to get the number of 16-bit characters, closing nulls
  // included.
  std::u16string list(size / sizeof(char16_t), u'\0');
  RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(list.data()),
                   &size);
  // Entries come in pairs of source and target, and an empty target means delete. The three nulls
  // end the path, the empty target and the whole list, so the help file must be the only entry.
  EXPECT_EQ(list, u"\\??\\" + platform::Utf8ToWide(help) + u'\0' + u'\0' + u'\0');
}

}  // namespace
