// The program with the real stand-ins: printui (rundll32), pnputil and the SETUPAPI module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/inf_store.h"
#include "platform/launcher.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\nQel=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Qel Laser 5\"=QEL5\r\n"
    "[QEL5.NTamd64]\r\nCopyFiles=QEL5.Files,@qellm.dll\r\nDataSection=Data\r\nAddReg=QEL5.Reg\r\n"
    "LanguageMonitor=\"Qel Monitor,qellm.dll\"\r\n"
    "[Data]\r\nDriverFile=qeldrv.dll\r\nConfigFile=qelui.dll\r\nDataFile=qel.gpd\r\nHelpFile=qel.chm\r\n"
    "DefaultDataType=RAW\r\n"
    "[QEL5.Files]\r\nqeldrv.dll\r\nqelui.dll\r\nqel.gpd\r\nqel.chm\r\n"
    "[QEL5.Reg]\r\nHKLM,\"Software\\Qel\",Model,0,\"Qel Laser 5\"\r\n";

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

std::optional<int> RunQelpreg(const std::vector<std::string>& arguments) {
  platform::Process process = platform::StartProgram(platform_testing::BinaryFolder() / "qelpreg", arguments);
  if (!process || !process.Wait()) return std::nullopt;
  return process.ExitCode();
}

bool PrinterExists(const char16_t* name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

TEST(QelpregEndToEnd, InstallUpdateAndUninstallThroughPrintuiAndPnputil) {
  const fs::path media = platform_testing::CurrentRoot() / "media";
  fs::create_directories(media);
  std::ofstream(media / "qel.inf", std::ios::binary) << kInf;
  for (const char* file : {"qeldrv.dll", "qelui.dll", "qel.gpd", "qel.chm", "qellm.dll"})
    std::ofstream(media / file) << file;
  const std::string inf = (media / "qel.inf").string();
  const ScopedPath path;

  EXPECT_EQ(RunQelpreg({"/I", inf, "/D", "Qel Laser 5", "/P", "Front Desk", "/O", "FILE:"}), 0x11111);
  EXPECT_TRUE(PrinterExists(u"Front Desk"));
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));

  // The update has pnputil remove the stored copy (moved to another number here) before printui
  // stores it again.
  fs::rename(platform::InfStoreFolder() / "oem0.inf", platform::InfStoreFolder() / "oem7.inf");
  EXPECT_EQ(RunQelpreg({"/A", inf, "/D", "Qel Laser 5"}), 0x1000000);
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem7.inf"));
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));

  EXPECT_EQ(RunQelpreg({"/U", inf, "/D", "Qel Laser 5", "/C"}), 0x4448);
  EXPECT_FALSE(PrinterExists(u"Front Desk"));
}

}  // namespace
