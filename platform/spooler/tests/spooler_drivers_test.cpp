/*
 * Checks how the spooler keeps printer drivers and print monitors: adding, reading back, listing,
 * and refusing or carrying out a delete. The calls that return variable-sized data go through
 * Fetch, whose lambdas pass on a buffer, its size and the size needed. A last, parameterized test
 * sets a system version and follows its effect on folders, drivers, printers and monitors. The
 * counts expected from the lists are exact, so entries left over from another test would break
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/version.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

// The answer is a plain string, not a structure, so the buffer is read as WCHAR.
std::filesystem::path DriverDirectory() {
  const InfoBuffer buffer =
      Fetch([](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n); });
  return Utf8(buffer.As<WCHAR>());
}

TEST(SpoolerDriversTest, AddsReadsAndListsLevelThreeDrivers) {
  const std::filesystem::path folder = DriverDirectory();
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(folder, Root() / "spooler" / "drivers" / "x64");

  // The dependent files are a list of strings with an empty one at the end. The count must be
  // given, as the constructor would otherwise stop at the first zero: 6 for "a.dll", 9 for
  // "help.chm" and 1 for the end make 16.
  std::u16string name = u"Model 71", env = u"Windows x64", path = u"qx71xpgd.so", data = u"qx71xprt.ini",
                 config = u"qx71xpui.so", help = u"", monitor = u"Model LM",
                 dependent = std::u16string(u"a.dll\0help.chm\0\0", 16);
  // The structure just points into the strings above, so they must outlive the calls that use it.
  DRIVER_INFO_3W info{3,           name.data(),      env.data(),     path.data(), data.data(), config.data(),
                      help.data(), dependent.data(), monitor.data(), nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_ALREADY_INSTALLED);
  // The same driver again, but this flag allows an installed one to be added over.
  EXPECT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES));

  std::u16string printerName = u"P", port = u"FILE:";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  // The printer serves twice: its handle is needed to read the driver, and its existence blocks
  // the delete at the end.
  HANDLE queue = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(queue, nullptr);
  const InfoBuffer buffer =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(queue, nullptr, 3, b, s, n); });
  const auto* read = buffer.As<DRIVER_INFO_3W>();
  EXPECT_EQ(read->cVersion, 3u);
  EXPECT_EQ(Utf8(read->pDriverPath), (folder / "qx71xpgd.so").string());  // a bare name lives in the folder
  EXPECT_EQ(Utf8(read->pConfigFile), (folder / "qx71xpui.so").string());
  EXPECT_EQ(std::u16string(read->pMonitorName), monitor);
  // A null default data type comes back as null, not as an empty string.
  EXPECT_EQ(read->pDefaultDataType, nullptr);
  const std::u16string first = read->pDependentFiles;
  // The second string starts one past the zero of the first. The lengths are those of the full
  // paths now, not of the bare names passed in.
  const std::u16string second = read->pDependentFiles + first.size() + 1;
  EXPECT_EQ(Utf8(first), (folder / "a.dll").string());
  EXPECT_EQ(Utf8(second), (folder / "help.chm").string());
  // Two terminators lie between the start and this place, one per string; the zero here is the
  // empty string that closes the list.
  EXPECT_EQ(*(read->pDependentFiles + first.size() + second.size() + 2), u'\0');

  DWORD returned = 0;
  const InfoBuffer all =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumPrinterDriversW(nullptr, nullptr, 2, b, s, n, &returned); });
  // One entry after two successful adds: the second replaced the driver and did not list it twice.
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(std::u16string(all.As<DRIVER_INFO_2W>()->pName), name);

  // Refused while printer P uses the driver.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_IN_USE);
  // Deleting needs the open handle, so it comes before the close.
  DeletePrinter(queue);
  ClosePrinter(queue);
}

// Two drivers share a data file and differ in their driver path, one inside the driver folder and
// one outside. Deleting them in turn shows which files count as unused at each step.
TEST(SpoolerDriversTest, DeletingWithUnusedFilesRemovesOnlyFilesOfTheDriverFolder) {
  const std::filesystem::path folder = DriverDirectory();
  const std::filesystem::path outside = Root() / "outside.so";
  // Both drivers also name ui.so, which is not created here, so the deletes have to succeed
  // without that file.
  for (const auto& file : {folder / "own.so", folder / "shared.ini", outside}) std::ofstream(file) << "x";
  std::u16string env = u"", shared = u"shared.ini", config = u"ui.so";
  std::u16string name1 = u"One", path1 = u"own.so";
  std::u16string name2 = u"Two", path2 = platform::Utf8ToWide(outside.string());
  DRIVER_INFO_3W one{3,       name1.data(), env.data(), path1.data(), shared.data(), config.data(),
                     nullptr, nullptr,      nullptr,    nullptr};
  DRIVER_INFO_3W two{3,       name2.data(), env.data(), path2.data(), shared.data(), config.data(),
                     nullptr, nullptr,      nullptr,    nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&one)));
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&two)));

  // own.so is named by driver One alone and goes with it.
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, u"One", DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "own.so"));
  EXPECT_TRUE(std::filesystem::exists(folder / "shared.ini"));  // driver Two still names it
  // With Two gone no driver names shared.ini any more, so now it is removed as well.
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, u"Two", DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "shared.ini"));
  EXPECT_TRUE(std::filesystem::exists(outside));  // never a file outside the driver folder

  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, u"One"));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  // Driver One no longer exists either, so this error shows that the environment is checked before
  // the name.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, u"Windows 95", u"One"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);
}

TEST(SpoolerDriversTest, MonitorsAreAddedListedAndRemovedButTheBuiltInOnesStay) {
  std::u16string name = u"Model LM", env = u"Windows x64", dll = u"qx71xlm.dll";
  MONITOR_INFO_2W info{name.data(), env.data(), dll.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);

  DWORD returned = 0;
  const InfoBuffer all =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumMonitorsW(nullptr, 2, b, s, n, &returned); });
  // The added monitor and the two built-in ones. The checks below rely on the order, which puts
  // "Model LM" between them.
  ASSERT_EQ(returned, 3u);
  EXPECT_EQ(std::u16string(all.As<MONITOR_INFO_2W>(0)->pName), u"Local Port");
  EXPECT_EQ(std::u16string(all.As<MONITOR_INFO_2W>(1)->pName), name);
  EXPECT_EQ(std::u16string(all.As<MONITOR_INFO_2W>(1)->pDLLName), dll);
  EXPECT_EQ(std::u16string(all.As<MONITOR_INFO_2W>(2)->pName), u"Standard TCP/IP Port");

  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, name.c_str()));
  // The first delete took effect, so the name is now unknown; a built-in monitor gets a different
  // error below.
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINT_MONITOR);
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, u"Local Port"));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_MONITOR_IN_USE);
}

// One system version and what it should lead to. `environment` is the host's own,
// `otherEnvironment` any different one the spooler accepts, and `folder` the last part of the
// driver path. `host` becomes part of the test's name, so it must be unique and made of letters
// and digits.
struct NativeCase {
  const char* host;
  std::optional<platform::VersionInfo> version;  // none: the default
  std::u16string environment, otherEnvironment;
  const char* folder;
};

class NativeEnvironmentTest : public ::testing::TestWithParam<NativeCase> {};

// The host's own environment follows the version: the driver folder and the environment of a
// null name, the drivers a printer takes, the built-in monitors' environment.
TEST_P(NativeEnvironmentTest, FollowsTheVersion) {
  const NativeCase& c = GetParam();
  // The version is set before the first spooler call of the test, so the folder and the drivers
  // below already follow it.
  if (c.version) {
    ASSERT_TRUE(platform::SetVersionInfo(*c.version));
  }
  EXPECT_EQ(DriverDirectory(), Root() / "spooler" / "drivers" / c.folder);

  std::u16string own = u"Own", other = u"Other", empty = u"", otherEnv = c.otherEnvironment, path = u"drv.so",
                 data = u"drv.ini", config = u"ui.so", port = u"FILE:";
  // Installs two drivers alike but for name and environment, so a difference in the results below
  // can come just from the environment.
  for (auto [name, env] : {std::pair{&own, &empty}, std::pair{&other, &otherEnv}}) {
    DRIVER_INFO_3W info{3,       name->data(), env->data(), path.data(), data.data(), config.data(),
                        nullptr, nullptr,      nullptr,     nullptr};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  }
  DWORD returned = 0;
  const InfoBuffer drivers = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) {
    return EnumPrinterDriversW(nullptr, c.environment.c_str(), 2, b, s, n, &returned);
  });
  // Two drivers were added, yet listing by the host's environment gives one; the other is filed
  // elsewhere.
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(std::u16string(drivers.As<DRIVER_INFO_2W>()->pName), own);
  EXPECT_EQ(std::u16string(drivers.As<DRIVER_INFO_2W>()->pEnvironment), c.environment);

  // A driver of another environment is not one the host's printers take.
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = own.data();
  printer.pPortName = port.data();
  printer.pDriverName = other.data();
  // The driver "Other" is installed, but looked up in the host's environment it is unknown, hence
  // this error and not a success.
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  printer.pDriverName = own.data();
  HANDLE queue = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(queue, nullptr) << GetLastError();
  const InfoBuffer driver =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(queue, nullptr, 2, b, s, n); });
  // Compared with the folder asked for again, which the first check tied to the version.
  EXPECT_EQ(Utf8(driver.As<DRIVER_INFO_2W>()->pDriverPath), (DriverDirectory() / "drv.so").string());
  ClosePrinter(queue);

  const InfoBuffer monitors =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumMonitorsW(nullptr, 2, b, s, n, &returned); });
  // No monitor was added here, so these are the built-in ones.
  ASSERT_EQ(returned, 2u);
  EXPECT_EQ(std::u16string(monitors.As<MONITOR_INFO_2W>(0)->pEnvironment), c.environment);
}

// The cases sit on both sides of a limit: NT versions 4.0 and 5.1 expect the x86 environment and
// 5.2 the x64 one, while the 9x platform has its own environment and folder. A new case needs a
// distinct host name, which the lambda at the end turns into the test's suffix, as in
// "Hosts/NativeEnvironmentTest.FollowsTheVersion/Xp".
INSTANTIATE_TEST_SUITE_P(
    Hosts, NativeEnvironmentTest,
    ::testing::Values(
        NativeCase{"Default", std::nullopt, u"Windows x64", u"Windows NT x86", "x64"},
        NativeCase{"Nt4", platform::VersionInfo{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""},
                   u"Windows NT x86", u"Windows x64", "W32X86"},
        NativeCase{"Xp", platform::VersionInfo{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""},
                   u"Windows NT x86", u"Windows x64", "W32X86"},
        NativeCase{"Server52", platform::VersionInfo{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, u""},
                   u"Windows x64", u"Windows 4.0", "x64"},
        NativeCase{"Win98Se", platform::VersionInfo{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""}, u"Windows 4.0",
                   u"Windows NT x86", "WIN40"}),
    [](const ::testing::TestParamInfo<NativeCase>& info) { return std::string(info.param.host); });

}  // namespace
