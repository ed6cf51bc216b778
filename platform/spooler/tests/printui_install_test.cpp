/*
 * Installs a made-up printer driver through the printui command line and checks what it leaves
 * behind: files, registry values, monitor, printer and stored INF. The fixture writes the INF and
 * its files to a media folder under the test root before each test, and the tests hand that INF's
 * path to RunPrintUiEntry. One test takes the full install and an update, one updates a driver
 * whose module is loaded in a child process, and one goes through command lines and INFs that must
 * be refused with a given error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/error.h"
#include "platform/inf_store.h"
#include "platform/module.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// The path through it: the manufacturer line leads to [Models.NTamd64], where "Qel Laser 5" names
// QEL5, whose [QEL5.NTamd64] section lists files, data and registry entries. %Mfg% becomes Qel, so
// the registry key is Software\Qel. "@qellm.dll" names a single file where QEL5.Files names a
// section. Keep "qel.chm" as the last entry right before [QEL5.Reg]: two tests edit the text at
// that place.
constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\n%Mfg%=Models,NTamd64 ; the 64-bit models\r\n"
    "[Models.NTamd64]\r\n\"Qel Laser 5\"=QEL5\r\n"
    "[QEL5.NTamd64]\r\nCopyFiles=QEL5.Files,@qellm.dll\r\nDataSection=Data\r\nAddReg=QEL5.Reg\r\n"
    "LanguageMonitor=\"%Lm%,qellm.dll\"\r\n"
    "[Data]\r\nDriverFile=qeldrv.dll\r\nConfigFile=qelui.dll\r\nDataFile=qel.gpd\r\nHelpFile=qel.chm\r\n"
    "[QEL5.Files]\r\nqeldrv.dll\r\nqelui.dll\r\nqel.gpd\r\nqel.chm\r\n"
    "[QEL5.Reg]\r\nHKLM,\"Software\\%Mfg%\",Model,0,\"%Model%\"\r\n"
    "[Strings]\r\nMfg=\"Qel\"\r\nLm=\"Qel Monitor\"\r\nModel=\"Qel Laser 5\"\r\n";

class PrintUiInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform_testing::CurrentRoot() / "media";
    fs::create_directories(folder_);
    // Binary mode writes the CR LF pairs exactly as they stand in kInf.
    std::ofstream(folder_ / "qel.inf", std::ios::binary) << kInf;
    // The content of each file is its own name; real modules are not needed, as this install only
    // has to copy them.
    for (const char* file : {"qeldrv.dll", "qelui.dll", "qel.gpd", "qel.chm", "qellm.dll"})
      std::ofstream(folder_ / file) << file;
    inf_ = (folder_ / "qel.inf").string();
  }
  fs::path folder_;
  std::string inf_;
};

// Asks the spooler for the folder instead of building the path, so the tests follow its choice.
// The array starts zeroed, so it is a valid empty string before the call.
fs::path DriverFolder() {
  char16_t folder[1024] = {};
  DWORD needed = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
  return platform::WideToUtf8(folder);
}

// Reads the whole file; one that cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrintUiInstallTest, InstallsDriverMonitorRegistryAndPrinter) {
  // The arguments arrive already split, so the quote inside the printer's name is part of the name
  // and needs no escaping.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/z", "/if", "/b", "Front \"Desk", "/f", inf_, "/r",
                                       "FILE:", "/m", "Qel Laser 5"}),
            0);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Front \"Desk", &printer, nullptr));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPortName), u"FILE:");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Qel Laser 5");
  ClosePrinter(printer);

  // This file appears just in the "@" entry of CopyFiles, so its presence shows that direct
  // entries are copied too.
  EXPECT_TRUE(fs::exists(DriverFolder() / "qellm.dll"));
  EXPECT_TRUE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));
  platform::RegistryKey key;
  // The key and the value below both come from expanded strings: %Mfg% in the path and %Model% in
  // the data.
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  std::u16string model;
  EXPECT_EQ(key.ReadString(u"Model", model), 0);
  EXPECT_EQ(model, u"Qel Laser 5");
  DWORD count = 0;
  EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> monitors(needed);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 2, monitors.data(), needed, &needed, &count));
  // Searched by name, since the list can hold other monitors at positions this test does not fix.
  bool found = false;
  for (DWORD i = 0; i < count; ++i)
    found |= std::u16string(reinterpret_cast<const MONITOR_INFO_2W*>(monitors.data())[i].pName) == u"Qel Monitor";
  EXPECT_TRUE(found);

  // The update replaces the driver and keeps the one stored INF.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/ia", "/f", inf_, "/m", "qel laser 5"}), 0);
  // A second copy of the INF would take the next number, oem1. The update also names the model in
  // lower case, so it passes only if models match without regard to case.
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem1.inf"));
}

// A process that has a driver's module loaded (the Qt helpers stay loaded to the end) lives on
// and exits cleanly through an update of the driver's files.
TEST_F(PrintUiInstallTest, AnUpdateLeavesLoadedDriverFilesWhole) {
  std::string inf = kInf;
  // Inserting before [QEL5.Reg] makes the module the last entry of [QEL5.Files].
  inf.insert(inf.find("[QEL5.Reg]"), "platform_gui.so\r\n");
  std::ofstream(inf_, std::ios::binary) << inf;
  // A real shared library, taken from beside the test's own binary, because the child has to load
  // it.
  fs::copy_file(platform::ModulePath(nullptr).parent_path() / "platform_gui.so", folder_ / "platform_gui.so");
  const std::vector<std::string> install = {"printui.dll,PrintUIEntry", "/ia", "/f", inf_, "/m", "Qel Laser 5"};
  // The statement runs in a child process, so the loaded module never enters the test's own. Codes
  // 2, 3 and 4 tell whether the install, the load or the update failed. Overwriting the mapped
  // file in place could crash the child, even as late as its exit.
  EXPECT_EXIT(
      {
        if (platform::RunPrintUiEntry(install) != 0) std::exit(2);
        if (!platform::LoadLibraryFrom(DriverFolder(), "platform_gui.so")) std::exit(3);
        if (platform::RunPrintUiEntry(install) != 0) std::exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child's work is on disk, so the parent can compare the installed file with its source.
  EXPECT_EQ(Bytes(DriverFolder() / "platform_gui.so"), Bytes(folder_ / "platform_gui.so"));
  EXPECT_EQ(fs::status(DriverFolder() / "platform_gui.so").permissions(),
            fs::status(folder_ / "platform_gui.so").permissions());
}

TEST_F(PrintUiInstallTest, RefusedCommandLinesAndModels) {
  const std::string missingFile = (folder_ / "missing.inf").string();
  std::string badFiles = kInf;
  // The search includes the next section's header, because "qel.chm" also stands in [Data] as the
  // help file. Just the 7 characters of the name are replaced.
  badFiles.replace(badFiles.find("qel.chm\r\n[QEL5.Reg]"), 7, "../x.dll");
  std::ofstream(folder_ / "bad.inf", std::ios::binary) << badFiles;
  // In order: no model, /if without a printer name and port, a repeated action, an unknown switch,
  // a missing INF, a model the INF lacks, and a file name that climbs out of its folder.
  const struct {
    std::vector<std::string> arguments;
    int error;
  } cases[] = {
      {{"printui.dll,PrintUIEntry", "/ia", "/f", inf_}, ERROR_INVALID_PARAMETER},
      {{"printui.dll,PrintUIEntry", "/if", "/f", inf_, "/m", "Qel Laser 5"}, ERROR_INVALID_PARAMETER},
      {{"printui.dll,PrintUIEntry", "/ia", "/ia", "/f", inf_, "/m", "Qel Laser 5"}, ERROR_INVALID_PARAMETER},
      {{"printui.dll,PrintUIEntry", "/ia", "/x", "/f", inf_, "/m", "Qel Laser 5"}, ERROR_INVALID_PARAMETER},
      {{"printui.dll,PrintUIEntry", "/ia", "/f", missingFile, "/m", "Qel Laser 5"}, ERROR_FILE_NOT_FOUND},
      {{"printui.dll,PrintUIEntry", "/ia", "/f", inf_, "/m", "Other"}, ERROR_UNKNOWN_PRINTER_DRIVER},
      {{"printui.dll,PrintUIEntry", "/ia", "/f", (folder_ / "bad.inf").string(), "/m", "Qel Laser 5"},
       ERROR_INVALID_NAME},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::RunPrintUiEntry(c.arguments), c.error) << c.arguments.back() << " " << c.arguments.size();
  EXPECT_FALSE(fs::exists(platform_testing::CurrentRoot() / "x.dll"));
}

}  // namespace
