/*
 * Drives the registration program from command line to exit mask and checks the mask, the log and
 * what remains in the registry and the INF store. The fixture writes the test INF into the current
 * root and runs the app object inside this process; the last test starts the built program
 * instead. Where an install would start printui, a scripted runner answers in its place, or the
 * test picks an older system on which the app does the work itself. Runs within one test share the
 * root and the chosen system version, so their order matters.
 */
#include "qelpreg_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "qel_inf_fixture.h"
#include "setup_prt.h"

namespace {

using namespace qelpreg;
namespace fs = std::filesystem;

const platform::VersionInfo kVista64{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kXp{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kNt4{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kNt351{VER_PLATFORM_WIN32_NT, 3, 51, 1057, VER_NT_WORKSTATION, u""};
// Major version 4, as for NT 4 above; the platform id is what puts this system in the 9x family.
const platform::VersionInfo k98Se{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""};

class QelpregAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before the INF is written: an ofstream creates no parent folders and
    // would fail silently.
    inf_ = (platform_testing::CurrentRoot() / "drivers" / "qel.inf").string();
    fs::create_directories(fs::path(inf_).parent_path());
    std::ofstream(inf_, std::ios::binary) << kQelInf;
  }
  // Builds a new app for each command line, so no parsed switches carry over between runs.
  // InitInstance does all the work and is expected to return false even after a successful run;
  // the result is in the mask from ExitInstance.
  DWORD Run(const std::string& commandLine) {
    CQelpregApp app("qelpreg");
    EXPECT_FALSE(app.InitInstance(commandLine));
    return app.ExitInstance();
  }
  fs::path LogPath() const { return platform::KnownFolder(platform::Folder::Temp) / "qelpreg.log"; }
  std::string inf_;
};

TEST_F(QelpregAppTest, RefusedCommandLinesAndSystems) {
  const struct {
    std::string line;
    DWORD code;
  } cases[] = {
      {"", 0x100000},
      {"/L", 0x100000},
      {"/I " + inf_ + " /U " + inf_, 0x100000},
      {"/D \"Qel Laser 5\" /I", 0x100000},  // a switch without its value sets no mode
      {"/I missing.inf /D \"Qel Laser 5\"", 0x100000},
      {"/I " + inf_ + " /D \"No Such Model\"", 0x200000},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.code) << c.line;
  // On a supported system a missing INF gives 0x100000. Getting 0x800000 here shows that the
  // system is checked before the command line.
  ASSERT_TRUE(platform::SetVersionInfo(kNt351));
  EXPECT_EQ(Run("/I missing.inf"), 0x800000u);
}

TEST_F(QelpregAppTest, SecondInstanceExitsAndLogsNothing) {
  // An empty log file turns logging on. Without it the size check below would have no file to
  // measure, and silence would prove nothing.
  std::ofstream(LogPath()).flush();
  // Takes the lock under the app's own name and keeps it until the test ends, so the app finds an
  // instance already running.
  platform::NamedLock running("qelpreg");
  ASSERT_TRUE(running.TryAcquire());
  EXPECT_EQ(Run("/I " + inf_), 0x400000u);
  EXPECT_EQ(fs::file_size(LogPath()), 0u);
}

// A started printui that leaves nothing behind is not an installation.
TEST_F(QelpregAppTest, CommandInstallIsJudgedByWhatItLeft) {
  platform::ScriptedRunner runner(0);
  platform::ScopedRunner scoped(runner);
  // The sum is 0x11222, where a complete install gives 0x11111: the three low digits change from 1
  // to 2 because the runner answered 0 but installed nothing.
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\" /P Desk /O IP_127.0.0.1"), 0x2u | 0x20 | 0x200 | 0x1000 | 0x10000);
  ASSERT_EQ(runner.Requests().size(), 1u);
  EXPECT_EQ(runner.Requests()[0].program, "RUNDLL32");
  runner.SetAnswer([](const platform::LaunchRequest&) { return std::nullopt; });
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\""), 0x800000u);
  // An exit code of 0 is not enough for an update either; the app looks for the driver itself.
  runner.SetAnswer([](const platform::LaunchRequest&) { return 0; });
  EXPECT_EQ(Run("/A " + inf_ + " /D \"Qel Laser 5\""), 0x2000000u);  // no driver afterwards
}

TEST_F(QelpregAppTest, UninstallWithInfRemovalOnNt) {
  CParseInf inf;
  ASSERT_TRUE(inf.ParseInf(inf_, 0xA10, "Qel Laser 5"));
  CSetupPrt setup(0xA10);
  ASSERT_TRUE(setup.InstallLanguageMonitor("Qel Monitor", "qellm.dll"));
  ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
  ASSERT_TRUE(setup.InstallPrinter(&inf, "", "Desk"));
  // Nothing above put the INF into the store, and the low digit is 8, not the 4 that a removed
  // copy gives in OldFamilyPaths.
  EXPECT_EQ(Run("/U " + inf_ + " /D \"Qel Laser 5\" /C"), 0x4448u);
}

TEST_F(QelpregAppTest, OldFamilyPaths) {
  ASSERT_TRUE(platform::SetVersionInfo(kNt4));
  EXPECT_EQ(Run("/A " + inf_ + " /D \"Qel Laser 5\""), 0u);       // nothing to do on NT 4
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\" /L"), 0x2u);  // NT 4 has no INF store copy
  // Monitor, AddReg lines, driver and printer are written by the program itself.
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\""), 0x11110u);
  // The low digit of 0x11110 is 0 because this run asked for no INF copy. The value read here
  // comes from the AddReg line of the INF, so the write itself is checked as well as its bit.
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  std::u16string model;
  EXPECT_EQ(key.ReadString(u"Model", model), 0);
  EXPECT_EQ(model, u"Qel 5");

  // 9x: the copy lies in Inf/Other under the manufacturer and points at the INF's folder.
  ASSERT_TRUE(platform::SetVersionInfo(k98Se));
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\" /L"), 0x1u);
  // The stored name is the manufacturer's key followed by the INF's file name: "Qel" and "qel.inf"
  // give "Qelqel.inf".
  const fs::path stored = platform_testing::CurrentRoot() / "Windows" / "Inf" / "Other" / "Qelqel.inf";
  ASSERT_TRUE(fs::exists(stored));
  char disk[512] = "";
  GetPrivateProfileStringA("SourceDisksNames", "1", "", disk, sizeof disk, stored.string().c_str());
  // Only the fourth field changes: "sub" becomes the quoted folder of the source INF with a
  // closing slash.
  EXPECT_EQ(std::string(disk), "Qel Disk,qel.cab,,\"" + fs::path(inf_).parent_path().string() + "/\"");
  EXPECT_EQ(Run("/U " + inf_ + " /D \"Qel Laser 5\" /L"), 0x4u);
  EXPECT_FALSE(fs::exists(stored));
}

TEST_F(QelpregAppTest, ManufacturerNameLeavingTheStoreIsRefused) {
  std::string text = kQelInf;
  // The 10 characters replaced are exactly "Qel=Models". The section name stays the same, so the
  // model is still found and only the manufacturer part of the stored name changes.
  text.replace(text.find("Qel=Models"), 10, "..\\..\\x=Models");
  std::ofstream(inf_, std::ios::binary) << text;
  ASSERT_TRUE(platform::SetVersionInfo(k98Se));
  // The low digit is 2, not stored, where the same command line gives 0x1 with the plain
  // manufacturer name.
  EXPECT_EQ(Run("/I " + inf_ + " /D \"Qel Laser 5\" /L"), 0x2u);
  EXPECT_FALSE(fs::exists(platform_testing::CurrentRoot() / "Windows" / "x"));
}

TEST_F(QelpregAppTest, LogTexts) {
  EXPECT_EQ(Run("/L"), 0x100000u);
  EXPECT_FALSE(fs::exists(LogPath()));  // no log file, no log
  // Now that the file exists, the same kind of refused run writes its log.
  std::ofstream(LogPath()).flush();
  EXPECT_EQ(Run("/L /O \"IP_1\""), 0x100000u);
  std::ifstream in(LogPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  // Without the stamps and the header's date.
  std::vector<std::string> lines;
  // Splits at each line break. If the last line has none, end is npos: substr then takes the rest
  // and the loop stops.
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    std::string line = log.substr(at, end - at);
    // Cuts the stamp and one space after it. The header has two spaces there, so its line keeps
    // one in front of the equals signs.
    if (line.rfind("[", 0) == 0) line = line.substr(line.find("] ") + 2);
    lines.push_back(line);
    at = end == std::string::npos ? log.size() : end + 2;
  }
  ASSERT_GE(lines.size(), 3u);
  // The header starts with a line break of its own, which makes the first line empty.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].rfind(" ==================== ", 0), 0u);
  // This test sets no system version, so the first text names the default host. /L alone gives
  // mode 8, which is refused because neither an install, an update nor an uninstall was asked for.
  const std::vector<std::string> expected = {
      "CQelpregApp::IsEnableOSVer OS Version   = Vista x64",
      "CQelpregApp::ParseCmdLine  Commad Line  = /L /O \"IP_1\"",
      "CQelpregApp::ParseCmdLine  Install Mode = 0x00000008",
      "CQelpregApp::ParseCmdLine  Inf Path     = ",
      "CQelpregApp::ParseCmdLine  Port Name    = IP_1",
      "CQelpregApp::ParseCmdLine  Printer Name = ",
      "CQelpregApp::ParseCmdLine  Driver Name  = ",
      "CQelpregApp::ParseCmdLine Error\t\"Install Mode Error\"",
      "ExitCode     = 0x00100000",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
  EXPECT_EQ(log.rfind("\r\n[0.000]  ==================== ", 0), 0u);
}

}  // namespace

namespace {

// The program itself, through the launcher: the whole mask comes back as the exit code.
TEST_F(QelpregAppTest, ProgramAnswersItsMask) {
  CParseInf inf;
  ASSERT_TRUE(inf.ParseInf(inf_, 0xA10, "Qel Laser 5"));
  CSetupPrt setup(0xA10);
  ASSERT_TRUE(setup.InstallPrinterDriver(&inf));
  ASSERT_TRUE(setup.InstallPrinter(&inf, "", "Desk"));
  const fs::path program = platform_testing::BinaryFolder() / "qelpreg";
  // The refused command line comes first and must leave the printer alone; the second one removes
  // it. No monitor was installed, yet the mask equals that of UninstallWithInfRemovalOnNt, as
  // removing an unknown monitor counts as success.
  for (const auto& [arguments, code] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"/I", "missing.inf"}, 0x100000},
           {{"/U", inf_, "/D", "Qel Laser 5", "/C"}, 0x4448},
       }) {
    platform::Process process = platform::StartProgram(program, arguments);
    ASSERT_TRUE(process);
    ASSERT_TRUE(process.Wait());
    // A POSIX exit status keeps 8 bits, which would turn 0x4448 into 0x48 and 0x100000 into 0, so
    // the launcher has to bring the mask back another way.
    EXPECT_EQ(process.ExitCode(), code);
  }
  // The printer was added by this process and removed by the started one, so both must work on the
  // same spooler state.
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"Desk", &printer, nullptr));
}

}  // namespace
